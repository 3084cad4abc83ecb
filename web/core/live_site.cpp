/*
 * Turns one parsed request into a response, either a built-in page file or the feed's JSON. The
 * checks run in a fixed order: method, token, then path and data query, so a client without the
 * token cannot learn which paths exist. The cookie is added last, which means error responses
 * never set it.
 */
#include "live_site.h"

#include <charconv>

namespace velmora {

// The feed is kept by reference and must outlive this object.
LiveSite::LiveSite(std::vector<PageFile> files, LiveFeed &feed, std::string token)
    : m_files(std::move(files)), m_feed(feed), m_token(std::move(token))
{
}

bool LiveSite::tokenMatches(const std::string &given) const
{
    // Compared in a time that does not depend on where the first difference is.
    unsigned char diff = given.size() == m_token.size() ? 0 : 1;
    // Runs over the whole stored token; a shorter input is padded with zeros, and the length
    // difference already noted in diff still refuses it.
    for (std::size_t k = 0; k < m_token.size(); ++k)
        diff |= static_cast<unsigned char>(m_token[k] ^ (k < given.size() ? given[k] : 0));
    return diff == 0;
}

HttpResponse LiveSite::respond(const HttpRequest &request)
{
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse response = errorResponse(405);
        response.headers.emplace_back("Allow", "GET, HEAD");
        return response;
    }

    bool tokenFromAddress = false;
    if (!m_token.empty()) {
        const std::string fromAddress = queryValue(request.query, "token");
        tokenFromAddress = tokenMatches(fromAddress);
        // A wrong token in the address does not refuse a client whose cookie matches.
        if (!tokenFromAddress && !tokenMatches(cookieValue(request.cookie, TokenCookie)))
            return errorResponse(403);
    }

    HttpResponse response;
    if (request.path == DataPath) {
        long after = 0;
        if (const std::string text = queryValue(request.query, "after"); !text.empty()) {
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), after);
            // The number must fill the whole value: "12x" stops at the x and gives 400, as does a
            // number too large for long. A missing or empty value counts as 0.
            if (error != std::errc() || end != text.data() + text.size() || after < 0)
                return errorResponse(400);
        }
        response.contentType = "application/json";
        response.body = m_feed.answer(queryValue(request.query, "recording"), after);
    } else {
        const std::string path = request.path == "/" ? "/index.html" : request.path;
        const PageFile *file = nullptr;
        for (const PageFile &f : m_files)
            if (f.path == path)
                file = &f;
        if (!file)
            return errorResponse(404);
        response.contentType = file->contentType;
        response.body = file->body;
    }
    // The page's own requests then carry the token without it in every address.
    if (tokenFromAddress)
        response.headers.emplace_back("Set-Cookie", std::string(TokenCookie) + "=" + percentEncode(m_token)
                                                        + "; Path=/; HttpOnly; SameSite=Strict");
    return response;
}

} // namespace velmora
