// The portable half of the TLS layer: capability lists, the upgrade and
// credential rules, AUTH tokens, the record buffer and CA file blocks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tls/tls_buffer.h"
#include "tls/tls_policy.h"
#include "tls/tls_trust_file.h"

using namespace zenk::tls;

namespace {

struct CapsCase {
    const char* name;
    std::vector<std::string> lines;
    bool pop3;  // CAPA lines instead of EHLO lines
    ServerCapabilities want;
};

TEST(TlsCapabilities, ParsesEhloAndCapaLists) {
    const std::vector<CapsCase> cases = {
        {"nothing offered", {"250-mail.test Hello", "250 8BITMIME"}, false, {false, false, false}},
        {"typical submission", {"250-mail.test", "250-STARTTLS", "250-AUTH PLAIN LOGIN", "250 SIZE 1000"},
         false, {true, true, true}},
        {"lower case, tabs, CRLF kept", {"250-starttls\r\n", "250 auth\tlogin\r\n"}, false, {true, false, true}},
        {"old AUTH= form", {"250-AUTH=LOGIN", "250 OK"}, false, {false, false, true}},
        {"mechanism names only after AUTH", {"250-X-PLAIN LOGIN", "250 XSTARTTLS"}, false, {false, false, false}},
        {"greeting line names no keyword", {"250-STARTTLS.example.org greets you", "250 OK"}, false,
         {false, false, false}},
        {"not a 250 reply", {"220 STARTTLS", "500-AUTH PLAIN", "250"}, false, {false, false, false}},
        {"CRAM only", {"250-AUTH CRAM-MD5 DIGEST-MD5", "250 OK"}, false, {false, false, false}},
        {"pop3 capa", {"USER", "STLS", "SASL PLAIN"}, true, {true, true, false}},
        {"pop3 without STLS", {"TOP", "UIDL", "SASL LOGIN"}, true, {false, false, true}},
        {"pop3 STLS is not SMTP's keyword", {"STARTTLS"}, true, {false, false, false}},
    };
    for (const CapsCase& c : cases) {
        ServerCapabilities caps;
        for (const std::string& line : c.lines) {
            if (c.pop3) NoteCapaLine(line, caps); else NoteEhloLine(line, caps);
        }
        EXPECT_EQ(caps.startTls, c.want.startTls) << c.name;
        EXPECT_EQ(caps.authPlain, c.want.authPlain) << c.name;
        EXPECT_EQ(caps.authLogin, c.want.authLogin) << c.name;
    }
}

TEST(TlsPolicy, UpgradeNeverFallsBackToClearText) {
    struct Case { SecurityMode mode; bool tlsActive; bool offered; UpgradeStep want; };
    const Case cases[] = {
        {SecurityMode::kNone, false, false, UpgradeStep::kContinue},
        {SecurityMode::kNone, false, true, UpgradeStep::kContinue},  // never upgrades unasked
        {SecurityMode::kStartTlsRequired, false, true, UpgradeStep::kStartTls},
        {SecurityMode::kStartTlsRequired, false, false, UpgradeStep::kFailNotOffered},
        {SecurityMode::kStartTlsRequired, true, true, UpgradeStep::kContinue},   // EHLO again after TLS
        {SecurityMode::kStartTlsRequired, true, false, UpgradeStep::kContinue},  // no STARTTLS inside TLS
        {SecurityMode::kImplicitTls, true, false, UpgradeStep::kContinue},
    };
    for (const Case& c : cases) {
        ServerCapabilities caps;
        caps.startTls = c.offered;
        EXPECT_EQ(NextUpgradeStep(c.mode, c.tlsActive, caps), c.want)
            << static_cast<int>(c.mode) << " tls=" << c.tlsActive << " offered=" << c.offered;
    }
    EXPECT_FALSE(UseEhlo(SecurityMode::kNone, false));  // the greeting of old stays HELO
    EXPECT_TRUE(UseEhlo(SecurityMode::kNone, true));
    EXPECT_TRUE(UseEhlo(SecurityMode::kStartTlsRequired, false));
    EXPECT_TRUE(UseEhlo(SecurityMode::kImplicitTls, false));
    EXPECT_TRUE(MaySendCredentials(true, false));
    EXPECT_TRUE(MaySendCredentials(false, true));
    EXPECT_FALSE(MaySendCredentials(false, false));

    ServerCapabilities both{false, true, true}, login{false, false, true}, none{};
    EXPECT_EQ(ChooseAuthMechanism(both), AuthMechanism::kPlain);
    EXPECT_EQ(ChooseAuthMechanism(login), AuthMechanism::kLogin);
    EXPECT_EQ(ChooseAuthMechanism(none), AuthMechanism::kNone);
}

TEST(TlsAuthTokens, BuildsPlainAndLoginAndRefusesWhatCannotBeCarried) {
    using namespace std::string_view_literals;
    struct Case { std::string_view user, pass; bool ok; const char* plain; };
    const Case cases[] = {
        // RFC 4616 form "\0user\0pass"; values checked with an independent encoder.
        {"bob", "secret", true, "AGJvYgBzZWNyZXQ="},
        {"tim", "tanstaaftanstaaf", true, "AHRpbQB0YW5zdGFhZnRhbnN0YWFm"},
        {"user@example.org", "p w\xC3\xA9", true, "AHVzZXJAZXhhbXBsZS5vcmcAcCB3w6k="},
        {"", "secret", false, ""},
        {"bob", "", false, ""},
        {"b\0b"sv, "secret", false, ""},
        {"bob", "sec\0ret"sv, false, ""},
    };
    for (const Case& c : cases) {
        SecretBytes token("stale");
        EXPECT_EQ(BuildAuthPlainToken(c.user, c.pass, token), c.ok) << c.plain;
        EXPECT_EQ(std::string(token.View()), c.plain);
    }
    SecretBytes user, pass;
    ASSERT_TRUE(BuildAuthLoginToken("bob", user));
    ASSERT_TRUE(BuildAuthLoginToken("secret", pass));
    EXPECT_EQ(user.View(), "Ym9i");
    EXPECT_EQ(pass.View(), "c2VjcmV0");
    EXPECT_FALSE(BuildAuthLoginToken("", pass));
    EXPECT_TRUE(pass.Empty());

    // Moving a secret leaves nothing behind in the source.
    SecretBytes moved(std::move(user));
    EXPECT_EQ(moved.View(), "Ym9i");
    EXPECT_TRUE(user.Empty());  // NOLINT(bugprone-use-after-move): checked on purpose
}

TEST(TlsAuthTokens, WipeClearsEveryByte) {
    char secret[] = "hunter2hunter2";
    WipeSecret(secret, sizeof(secret));
    for (char c : secret) EXPECT_EQ(c, 0);
}

// Feeds a stream through the buffer in pieces of the given sizes, consuming
// "records" of recordSize bytes as a decryptor would (keeping the extra
// bytes), and checks that every byte comes out once, in order.
TEST(TlsRecordBuffer, KeepsExtraBytesAndRecordsSplitAcrossReceives) {
    struct Case { std::size_t total, piece, record; };
    const Case cases[] = {
        {20000, 1, 517},         // byte by byte
        {100000, 7, 16384 + 29}, // records much longer than a receive
        {300000, 65536, 18437},  // receives larger than the buffer
        {300000, 100000, 5},     // many records per receive
        {RecordBuffer::kCapacity * 3, RecordBuffer::kCapacity, RecordBuffer::kCapacity},  // exactly full
    };
    for (const Case& c : cases) {
        std::string stream(c.total, '\0');
        for (std::size_t i = 0; i < c.total; ++i) stream[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        RecordBuffer buffer;
        std::string out;
        std::size_t offered = 0;
        while (offered < c.total) {
            std::size_t n = std::min(c.piece, c.total - offered);
            std::size_t done = 0;
            while (done < n) {
                std::size_t taken = buffer.Take(stream.data() + offered + done, n - done);
                done += taken;
                // Work off every complete record, as DecryptMessage does.
                while (buffer.Size() >= c.record) {
                    out.append(buffer.Data(), c.record);
                    ASSERT_TRUE(buffer.KeepLast(buffer.Size() - c.record));
                }
                ASSERT_FALSE(taken == 0 && buffer.Full()) << "stuck with a full buffer";
            }
            offered += n;
        }
        out.append(buffer.Data(), buffer.Size());
        EXPECT_EQ(out.size(), c.total) << c.piece << "/" << c.record;
        EXPECT_TRUE(out == stream) << c.piece << "/" << c.record;
    }
}

TEST(TlsRecordBuffer, IsBoundedAndRefusesImpossibleExtra) {
    RecordBuffer buffer;
    std::string big(RecordBuffer::kCapacity + 10, 'x');
    EXPECT_EQ(buffer.Take(big.data(), big.size()), RecordBuffer::kCapacity);
    EXPECT_TRUE(buffer.Full());
    EXPECT_EQ(buffer.Take(big.data(), 1), 0u);
    EXPECT_FALSE(buffer.KeepLast(RecordBuffer::kCapacity + 1));
    EXPECT_EQ(buffer.Size(), RecordBuffer::kCapacity);
    EXPECT_TRUE(buffer.KeepLast(0));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(TlsTrustFile, FindsCertificateBlocks) {
    const std::string a = "-----BEGIN CERTIFICATE-----\nQUFB\n-----END CERTIFICATE-----";
    const std::string b = "-----BEGIN CERTIFICATE-----\r\nQkJC\r\n-----END CERTIFICATE-----";
    const std::string key = "-----BEGIN PRIVATE KEY-----\nS0VZ\n-----END PRIVATE KEY-----\n";
    struct Case { const char* name; std::string text; std::vector<std::string> want; bool pem; };
    const std::vector<Case> cases = {
        {"one", a + "\n", {a}, true},
        {"bundle with comments", "# root\n" + a + "\nsubject=x\n" + b + "\n", {a, b}, true},
        {"key skipped", key + a, {a}, true},
        {"cut-off block dropped", "-----BEGIN CERTIFICATE-----\nQUFB\n" + b, {b}, true},
        {"no END at all", "-----BEGIN CERTIFICATE-----\nQUFB\n", {}, true},
        {"DER", std::string("\x30\x82\x01\x0a\x02\x01", 6), {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> got = PemCertificateBlocks(c.text);
        std::vector<std::string> gotText(got.begin(), got.end());
        EXPECT_EQ(gotText, c.want) << c.name;
        EXPECT_EQ(LooksLikePem(c.text), c.pem) << c.name;
    }
}

TEST(TlsRecordBuffer, RecordHeadersTellTlsFromClearText) {
    struct Case { const char* name; std::string bytes; RecordHeader want; };
    const std::vector<Case> cases = {
        {"nothing yet", "", RecordHeader::kIncomplete},
        {"handshake type only", "\x16", RecordHeader::kIncomplete},
        {"server hello start", std::string("\x16\x03\x03\x00", 4), RecordHeader::kIncomplete},
        {"server hello", std::string("\x16\x03\x03\x00\x5d", 5), RecordHeader::kPlausible},
        {"TLS 1.0 record version", std::string("\x16\x03\x01\x02\x00", 5), RecordHeader::kPlausible},
        {"alert", std::string("\x15\x03\x03\x00\x02\x02\x28", 7), RecordHeader::kPlausible},
        {"largest body", std::string("\x17\x03\x03\x48\x00", 5), RecordHeader::kPlausible},
        {"one byte too long", std::string("\x17\x03\x03\x48\x01", 5), RecordHeader::kNotTls},
        {"SMTP greeting", "220 mail.test ESMTP\r\n", RecordHeader::kNotTls},
        {"POP3 greeting", "+OK ready\r\n", RecordHeader::kNotTls},
        {"SSL 2 hello", std::string("\x80\x2e\x01", 3), RecordHeader::kNotTls},
        {"right type, wrong version", std::string("\x16\x02", 2), RecordHeader::kNotTls},
        {"heartbeat type", std::string("\x18\x03\x03\x00\x01", 5), RecordHeader::kNotTls},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(CheckRecordHeader(data, c.bytes.size()), c.want) << c.name;
    }
    EXPECT_TRUE(IsAlertRecord(21));
    EXPECT_FALSE(IsAlertRecord(23));
}

}  // namespace
