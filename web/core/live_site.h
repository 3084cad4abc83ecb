#pragma once

#include "http_message.h"
#include "live_feed.h"

#include <string>
#include <vector>

namespace velmora {

/// One file of the page, compiled into the program.
struct PageFile {
    std::string path;        ///< e.g. "/live.js"
    std::string contentType;
    std::string body;
};

/// What the live page answers: its own files and its data, to GET and HEAD only. Nothing
/// a client sends changes the program; no file of the computer is ever read.
class LiveSite {
public:
    /// The path of the page's data.
    static constexpr const char *DataPath = "/live.json";
    /// The cookie that carries the token once the page was opened with it.
    static constexpr const char *TokenCookie = "velmora_token";

    /// `token` empty: every client is let in.
    LiveSite(std::vector<PageFile> files, LiveFeed &feed, std::string token);

    /// 405 for any method but GET and HEAD, 403 without the token (when one is set), 404 for
    /// any other path, 400 for a bad data query.
    HttpResponse respond(const HttpRequest &request);

private:
    bool tokenMatches(const std::string &given) const;

    std::vector<PageFile> m_files;
    LiveFeed &m_feed;
    std::string m_token;
};

} // namespace velmora
