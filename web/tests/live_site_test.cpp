/*
 * Checks how the site answers a request, with no sockets involved: a helper turns a method, a
 * target and a cookie into an HttpRequest, and respond() is called on it directly. One table goes
 * through methods and paths on a site without a token, the other through the places a token may
 * come from. Together they fix the order of the checks: the method first, then the token, then the
 * path.
 */
#include "live_site.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// There is no style sheet in this list, so /live.css has to give 404.
std::vector<PageFile> files()
{
    return {{"/index.html", "text/html; charset=utf-8", "<html>page</html>"},
            {"/live.js", "text/javascript; charset=utf-8", "// script"}};
}

// Splits at the first '?' and drops it. The query is passed on still percent-encoded, so decoding
// it is left to the site.
HttpRequest request(std::string method, std::string target, std::string cookie = {})
{
    HttpRequest r;
    r.method = std::move(method);
    const std::size_t q = target.find('?');
    r.path = target.substr(0, q);
    if (q != std::string::npos)
        r.query = target.substr(q + 1);
    r.cookie = std::move(cookie);
    return r;
}

TEST(LiveSite, OnlyGetAndHeadOfKnownPaths)
{
    LiveFeed feed(LiveSource{}, "run");
    LiveSite site(files(), feed, "");
    // DELETE of an unknown path gives 405 and not 404, as the method is judged first. Method names
    // are case-sensitive, so "get" is refused. An `after` too large for a number is a bad request
    // like a negative one.
    const struct {
        const char *method, *target;
        int status;
    } cases[] = {
        {"GET", "/", 200},           {"GET", "/index.html", 200},    {"HEAD", "/live.js", 200},
        {"GET", "/live.json", 200},  {"GET", "/live.json?after=3&recording=x", 200},
        {"GET", "/live.json?after=abc", 400}, {"GET", "/live.json?after=-1", 400},
        {"GET", "/live.json?after=99999999999999999999999", 400},
        {"POST", "/", 405},          {"PUT", "/live.json", 405},     {"DELETE", "/nothing", 405},
        {"OPTIONS", "/", 405},       {"get", "/", 405},              {"GET", "/nothing", 404},
        {"GET", "/../../etc/passwd", 404}, {"GET", "/index.html/", 404}, {"GET", "/live.css", 404},
        {"GET", "/config.txt", 404}, {"GET", "//index.html", 404},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const HttpResponse response = site.respond(request(c.method, c.target));
        EXPECT_EQ(response.status, c.status);
        if (c.status == 405) {
            // The extra parentheses keep the macro from splitting its argument at the commas
            // inside the braces.
            EXPECT_EQ(response.headers, (decltype(response.headers){{"Allow", "GET, HEAD"}}));
        }
    }
    const HttpResponse page = site.respond(request("GET", "/"));
    EXPECT_EQ(page.body, "<html>page</html>");
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    const HttpResponse data = site.respond(request("GET", "/live.json"));
    EXPECT_EQ(data.contentType, "application/json");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(data.body.rfind("{\"recording_id\":\"run-0\"", 0), 0u);
}

TEST(LiveSite, TheTokenInTheAddressOrTheCookie)
{
    LiveFeed feed(LiveSource{}, "run");
    LiveSite site(files(), feed, "s3cret+1");
    // The token has a + in it, which must travel as %2B. An unknown path gives 403 without the
    // token and 404 with it, so only those who hold the token learn which paths exist.
    const struct {
        const char *target, *cookie;
        int status;
        bool setsCookie;
    } cases[] = {
        {"/", "", 403, false},
        {"/live.json", "", 403, false},
        {"/nothing", "", 403, false},
        {"/?token=s3cret", "", 403, false},
        {"/?token=s3cret%2B1x", "", 403, false},
        {"/?token=", "", 403, false},
        {"/?token=s3cret%2B1", "", 200, true},
        {"/live.json?after=0&token=s3cret%2B1", "", 200, true},
        {"/nothing?token=s3cret%2B1", "", 404, false},
        {"/", "velmora_token=s3cret%2B1", 200, false},
        {"/live.json", "other=1; velmora_token=s3cret%2B1", 200, false},
        {"/", "velmora_token=s3cret", 403, false},
        {"/", "token=s3cret%2B1", 403, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " cookie " + c.cookie);
        const HttpResponse response = site.respond(request("GET", c.target, c.cookie));
        EXPECT_EQ(response.status, c.status);
        const bool setsCookie = !response.headers.empty() && response.headers.front().first == "Set-Cookie";
        EXPECT_EQ(setsCookie, c.setsCookie);
        if (setsCookie) {
            // The value is stored encoded, in the form the cookie rows above send back.
            EXPECT_EQ(response.headers.front().second, "velmora_token=s3cret%2B1; Path=/; HttpOnly; SameSite=Strict");
        }
    }
    // Without the token, a method that is not allowed is still only told so.
    EXPECT_EQ(site.respond(request("POST", "/")).status, 405);
}

} // namespace
} // namespace velmora
