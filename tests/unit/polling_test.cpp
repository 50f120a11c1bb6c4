// The poll: its URL, the service endpoints it goes to, and the decoding of its reply.

#include <cstring>

#include "fakes/DelegateFixture.h"
#include "polling/EndpointOverrides.h"
#include "polling/Reply.h"
#include "util/Json.h"

namespace quintrel {
namespace {

// The values of shownotify, keepalive and idle in a poll URL, as "1 1 0".
std::string switchValues(const std::string& url) {
    std::string values;
    for (const char* name : {"&shownotify=", "&keepalive=", "&idle="}) {
        const auto start = url.find(name) + std::strlen(name);
        values += (values.empty() ? "" : " ") + url.substr(start, url.find('&', start) - start);
    }
    return values;
}

class PollURL : public fakes::DelegateFixture {
protected:
    void SetUp() override { storeGoodCode(); }
};

TEST_F(PollURL, HasSevenItemsInFixedOrderWithTheTrimmedCodeEncoded) {
    fakes.clock.wall =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1767341103250));
    fakes.preferences.set(prefs::apiCode,
                          "  a&b=c+d#e f/\u00FC?%x_0123456789012345678901234567 \n");
    EXPECT_EQ(delegate->getURL(),
              "https://quintrel.test/api/chrome.php?v=2&client=mac&code=a%26b%3Dc%2Bd%23e%20f%2F"
              "%C3%BC%3F%25x_0123456789012345678901234567&shownotify=1&keepalive=1&idle=0"
              "&nocache=1767341103.25");
}

TEST_F(PollURL, TheConfiguredCodeHasMoreThan32CharactersNotBytes) {
    std::string umlauts;  // 32 two-byte characters
    for (int i = 0; i < 32; ++i) {
        umlauts += "\u00FC";
    }
    for (const nlohmann::json& tooShort : {nlohmann::json(umlauts), nlohmann::json(12345678),
                                           nlohmann::json(std::string(30, 'x') + "   ")}) {
        fakes.preferences.set(prefs::apiCode, tooShort);
        EXPECT_EQ(delegate->configuredAPICode(), std::nullopt) << tooShort;
        EXPECT_EQ(delegate->getURL(), std::nullopt) << tooShort;
    }
    fakes.preferences.set(prefs::apiCode, "\n " + umlauts + "x\u2028");
    EXPECT_EQ(delegate->configuredAPICode(), umlauts + "x");
    EXPECT_EQ(delegate->storedAPICode(), umlauts + "x");
}

TEST_F(PollURL, SwitchesScreenAndIdleTimeDecideTheEffectiveValues) {
    // How stored texts, fractions and booleans read: the settings-controls and sound tables.
    const auto none = std::nullopt;
    const struct {
        std::optional<nlohmann::json> qnmute, qnkeepalive, qnnotify;
        bool locked;
        double idleSeconds;
        const char* values;  // shownotify, keepalive, idle
        bool measures;
    } cases[] = {
        {none, none, none, false, 0.0, "1 1 0", true},
        {1, 1, 5, true, 0.0, "0 0 1", false},  // locked overrides the switches
        {0, 1, 0, true, 10.0, "0 1 0", true},
        {0, 1, 1, true, 60.0, "1 1 1", true},
        {0, 0, 1, true, 0.0, "1 0 1", false},
        {none, -3, none, false, 0.0, "1 -3 1", false},
        {none, none, none, false, 50.0, "1 1 0", true},
        {none, none, none, false, 50.001, "1 1 1", true},
        {none, none, 5, false, 0.0, "5 1 0", true},
    };
    for (const auto& c : cases) {
        fakes::FakePlatform fresh;
        const auto polling = fresh.makeDelegate();
        polling->applicationDidFinishLaunching();  // with no code: no poll
        fresh.preferences.set(prefs::apiCode, fakes::kGoodCode);
        c.locked ? fresh.screenLock.lock() : fresh.screenLock.unlock();
        fresh.preferences.setOrErase(prefs::mute, c.qnmute);
        fresh.preferences.setOrErase(prefs::keepAlive, c.qnkeepalive);
        fresh.preferences.setOrErase(prefs::notify, c.qnnotify);
        fresh.idleTime.seconds = c.idleSeconds;
        const auto built = polling->getURL();
        ASSERT_TRUE(built);
        EXPECT_EQ(switchValues(*built), c.values) << *built;
        EXPECT_EQ(fresh.idleTime.measurements, c.measures ? 1 : 0) << *built;
    }
}

// Whole numbers and syntax have their own tables; here, what the reply itself demands.
TEST(Reply, DecodingIsStrictAboutTypes) {
    const std::string base = R"("online":1,"pv":2,"notify":0)";
    const auto with = [&](const std::string& member) {
        return "{" + base + "," + member + "}";
    };
    for (const std::string& body :
         {"{" + base + "}", std::string(R"({"online":-5,"pv":2.0,"notify":0})"),
          with(R"("notifytitle":"t","notifydesc":"d","notifyurl":"u")"),
          with(R"("notifyurl":null)"), with(R"("x":{"y":[1,true]},"online2":"z")")}) {
        EXPECT_TRUE(reply::decode(body)) << body;
    }
    for (const std::string& body :
         {std::string(R"({"online":"7","pv":2,"notify":0})"),
          std::string(R"({"online":1.5,"pv":2,"notify":0})"),
          std::string(R"({"online":1,"pv":2,"notify":null})"), with(R"("notifytitle":{})"),
          std::string(R"({"online":1,"pv":2,"notifytitle":"t"})"), "[{" + base + "}]",
          std::string("<html><body>502 Bad Gateway</body></html>")}) {
        EXPECT_FALSE(reply::decode(body)) << body;
    }
    const auto texts =
        reply::decode(with(R"("notifytitle":"t","notifydesc":"d","notifyurl":"u","notifysound":"s")"));
    ASSERT_TRUE(texts);
    EXPECT_EQ(std::tie(*texts->notifytitle, *texts->notifydesc, *texts->notifyurl,
                       *texts->notifysound),
              std::tuple("t", "d", "u", "s"));
}

// The one whole-number rule of the poll reply, the validation reply and the preferences.
TEST(Json, WholeNumberTakesWholeValuesWithin64BitsOnly) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"-9223372036854775808", INT64_MIN},     // as an integer
        {"-9223372036854775809", std::nullopt},  // rounds to -2^63 as a double
        {"-9.223372036854775808e18", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"9.2233720368547758e18", std::nullopt},
        {"3.0", 3},
        {"1e3", 1000},
        {"3.5", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto value = json::parse(text);
        ASSERT_TRUE(value);
        EXPECT_EQ(json::wholeNumber(*value), expected);
    }
}

TEST(EndpointOverrides, TakeOnlyBareWebURLsAndPlainHttpOnlyToThisMachine) {
    const ServiceEndpoints defaults{"https://www.quintrel.com", "https://widgets.quintrel.com"};
    // The API code must not cross the network in clear; every value not taken is reported.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:47311", "http://127.0.0.1:47311"},
        {"https://example.com/quintrel//", "https://example.com/quintrel"},
        {"http://127.3.2.1/q", "http://127.3.2.1/q"},
        {"HTTP://LocalHost:8080", "HTTP://LocalHost:8080"},
        {"http://[::1]:47311", "http://[::1]:47311"},
        {"https://quintrel:s3cret@example.com/a@b", "https://quintrel:s3cret@example.com/a@b"},
        {"file:///etc/passwd", nullptr},
        {"https://example.com/?key=1", nullptr},
        {"http://staging.example.com", nullptr},
        {"http://192.168.1.20:47311", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://localhost.example.com", nullptr},
        {"http://127.0.0.1@example.com", nullptr},
        {"http://128.0.0.1", nullptr},
        {"http://127.0.0.256", nullptr},
        {"http://[::2]", nullptr},
    };
    fakes::RecordingConsole console;
    using Value = std::optional<std::string>;
    const auto overridden = [&](Value service, Value widget) {
        return withEndpointOverrides(
            defaults,
            [&](const char* name) {
                return name == std::string(kServiceURLVariable) ? service : widget;
            },
            console);
    };
    for (const auto& [value, inEffect] : cases) {
        const auto endpoints = overridden(value, std::nullopt);
        EXPECT_EQ(endpoints.baseURL, inEffect ? inEffect : defaults.baseURL) << value;
        EXPECT_EQ(endpoints.widgetURL, defaults.widgetURL);
        const auto said = console.take();
        ASSERT_EQ(said.size(), 1u) << value;
        EXPECT_EQ(said[0].starts_with("Ignoring QUINTREL_SERVICE_URL"), !inEffect);
        EXPECT_EQ(said[0].find("s3cret"), std::string::npos) << said[0];  // a password stays out
    }
    // Each host is independent; an empty value is no override and says nothing.
    const auto widgetOnly = overridden("", "http://localhost:47311");
    EXPECT_EQ(widgetOnly.baseURL, defaults.baseURL);
    EXPECT_EQ(widgetOnly.widgetURL, "http://localhost:47311");
    EXPECT_EQ(console.take().size(), 1u);
}

}  // namespace
}  // namespace quintrel
