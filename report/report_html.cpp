/*
 * Builds HTML pages from per-night guiding figures by joining strings. Both page kinds share a
 * frame: head opens the document, the night switch and two wrapping divs, and foot closes them, so
 * a body goes between the two calls. The nights page passes through writeNightsPage, which sends
 * the head, then nightBody for each night, then the foot to a callback; nightsPageHtml is that
 * same path with a callback that collects the pieces. The season page is built whole, one table
 * row per night, and can link to night pages by the name nightPageName gives.
 */
#include "report_html.h"

#include "numbers.h"
#include "report_svg.h"

#include <cstdio>

namespace velmora {

namespace {

// Day: dark text on white, the two axes in blue and orange, in the colours the PNG pictures take
// (dayColourVariables, at @DAY@). Night: black and dim pure reds
// only, the second axis dashed, as the program's night graphs are.
const char *const Style = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
.switch { position: absolute; opacity: 0; width: 1px; height: 1px; }
.page { --bg: #fff; @DAY@--link: #1f5fbf; --b-dash: none;
  background: var(--bg); color: var(--fg); min-height: 100vh; padding: 12px 12px 40px; }
.switch:checked + .page { --bg: #000; --fg: #b00000; --dim: #800000; --rule: #3a0000; --card: #120000;
  --a: #ff1a1a; --b: #a00000; --gap: #1c0000; --lost: #ff1a1a; --dither: #c00000; --pause: #700000;
  --settle: #900000; --cal: #600000; --link: #d00000; --b-dash: 6 4; }
.wrap { max-width: 1100px; margin: 0 auto; }
h1 { font-size: 1.35rem; margin: 0 0 4px; }
h2 { font-size: 1.15rem; margin: 28px 0 8px; border-bottom: 1px solid var(--rule); padding-bottom: 4px; }
h3 { font-size: 1rem; margin: 18px 0 6px; }
p, li { color: var(--fg); }
.source { color: var(--dim); font-size: .85rem; margin: 0 0 10px; overflow-wrap: anywhere; }
a { color: var(--link); }
.night-button { display: inline-block; border: 1px solid var(--rule); border-radius: 6px; padding: 6px 12px;
  margin: 6px 0 10px; cursor: pointer; background: var(--card); color: var(--fg); user-select: none; }
.switch:focus-visible + .page .night-button { outline: 2px solid var(--link); }
.night-button::after { content: "Night vision: off"; }
.switch:checked + .page .night-button::after { content: "Night vision: on"; }
.pictures { display: grid; grid-template-columns: 1fr; gap: 10px; }
@media (min-width: 760px) { .pictures { grid-template-columns: 1fr 1fr; } }
figure { margin: 0; background: var(--card); border-radius: 8px; padding: 6px; }
figcaption { font-size: .85rem; color: var(--dim); padding: 2px 4px; }
svg.picture { width: 100%; height: auto; display: block; }
.bg { fill: var(--card); }
.txt { fill: var(--fg); font: 14px system-ui, sans-serif; }
.title { font-weight: 600; }
.grid { stroke: var(--rule); stroke-width: 1; }
.zero, .axis { stroke: var(--dim); stroke-width: 1; }
.frame { fill: none; stroke: var(--dim); stroke-width: 1; }
.gap { fill: var(--gap); }
.alert { stroke: var(--dim); stroke-width: 1; stroke-dasharray: 4 3; }
.curve { fill: none; stroke-width: 1.6; stroke-linejoin: round; }
.ca { stroke: var(--a); } .cb { stroke: var(--b); stroke-dasharray: var(--b-dash); }
.std { stroke-dasharray: 5 3; stroke-width: 1.3; }
.dot.ca { fill: var(--a); stroke: none; } .dot.cb { fill: var(--b); stroke: none; }
.ev-lost { fill: var(--lost); } .ev-dither { fill: var(--dither); } .ev-pause { fill: var(--pause); }
.ev-settle { fill: var(--settle); } .ev-cal { fill: var(--cal); }
.cards { display: grid; grid-template-columns: 1fr; gap: 12px; }
@media (min-width: 760px) { .cards { grid-template-columns: 1fr 1fr; } }
.card { background: var(--card); border-radius: 8px; padding: 8px 10px; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { text-align: right; padding: 3px 6px; border-bottom: 1px solid var(--rule); }
th:first-child, td:first-child { text-align: left; }
thead th { color: var(--dim); font-weight: 600; }
.scroll { overflow-x: auto; }
.events td, .events th { text-align: left; }
.note { font-size: .85rem; color: var(--dim); }
.facts { margin: 4px 0 8px; padding: 0; list-style: none; }
.facts li { display: inline-block; margin-right: 14px; }
)";

// Short name for the escaping that titles, source lines, axis names and units go through before
// they join the markup. Text added without it is read by the browser as tags.
std::string esc(const std::string &s) { return htmlEscaped(s); }

// The style sheet with the day colours put in at the marker.
std::string styleSheet()
{
    std::string style = Style;
    // The marker has to be in Style: if find came back with npos, replace would throw
    // std::out_of_range.
    const std::size_t at = style.find("@DAY@");
    // 5 is the length of the marker. The colours land inside the .page rule directly before
    // --link, so they must be whole declarations, the last one ended by its semicolon.
    return style.replace(at, 5, dayColourVariables());
}

// Returns the page's start with body, .page and .wrap still open; foot closes them. The title is
// escaped here, so callers pass it plain.
std::string head(const std::string &title, const PageSource &source)
{
    // The policy refuses scripts and outside files and lets in only inline styles and data:
    // images. A script, web font or linked style sheet added to the page would not load until this
    // line allows it.
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\">"
                      "<title>"
                      + esc(title) + "</title><style>" + styleSheet() + "</style></head><body>";
    // The checkbox must stand directly before the .page div, because the night rules select
    // `.switch:checked + .page`, the very next sibling. An element put between them would stop the
    // switch from working. With source.night set, the box starts ticked and the page opens dark.
    out += std::string("<input type=\"checkbox\" id=\"night\" class=\"switch\"") + (source.night ? " checked" : "")
           + "><div class=\"page\"><div class=\"wrap\">";
    // Only a page with a season page to return to gets this link; an empty name leaves it out.
    if (!source.backLink.empty())
        out += "<p><a href=\"" + esc(source.backLink) + "\">&larr; the season</a></p>";
    out += "<h1>" + esc(title) + "</h1>";
    for (const std::string &line : source.lines)
        out += "<p class=\"source\">" + esc(line) + "</p>";
    // The label is empty on purpose: its words come from the ::after rules, which change with the
    // checkbox. `for` must match the checkbox's id, or a click on the button would not reach it.
    out += "<label class=\"night-button\" for=\"night\"></label>";
    return out;
}

// Closes .wrap, .page, body and html, in that order, as head opened them.
std::string foot() { return "</div></div></body></html>\n"; }

// One table with a row per figure and a column per axis. Used for the whole night and for each
// section.
std::string figuresTable(const AxisFigures &a, const AxisFigures &b, const FigureNames &names)
{
    // Only the first axis is asked, so both axes are taken to have numbers for the same frames.
    // With none, a note replaces the table, and the rms and shares are never worked out over zero
    // frames.
    if (a.frames == 0)
        return "<p class=\"note\">No frames with numbers.</p>";
    std::string out = "<div class=\"scroll\"><table><thead><tr><th>" + esc(names.unit) + "</th><th>" + esc(names.a)
                      + "</th><th>" + esc(names.b) + "</th></tr></thead><tbody>";
    // The label goes in as markup, since several labels carry a span; a caller must escape
    // whatever in it is not fixed text. The values go in as they are too.
    const auto row = [&](const std::string &label, const std::string &va, const std::string &vb) {
        out += "<tr><td>" + label + "</td><td>" + va + "</td><td>" + vb + "</td></tr>";
    };
    // Two spreads side by side, because they differ when the error has an offset: errors of 1 and
    // 3 have an rms about zero of about 2.236 but a standard deviation of 1 about their mean of 2
    // (dividing by the count).
    row("rms about zero <span class=\"note\">(this monitor)</span>", fourPlaces(a.rms()), fourPlaces(b.rms()));
    row("standard deviation <span class=\"note\">(PHD2's RMS)</span>", fourPlaces(a.deviation()), fourPlaces(b.deviation()));
    row("+Peak", threePlaces(a.peakPlus), threePlaces(b.peakPlus));
    row("-Peak", threePlaces(a.peakMinus), threePlaces(b.peakMinus));
    row("+Step", threePlaces(a.stepPlus), threePlaces(b.stepPlus));
    row("-Step", threePlaces(a.stepMinus), threePlaces(b.stepMinus));
    // The alert levels come from names, so the label shows the threshold next to the share of
    // frames beyond it.
    row("beyond " + esc(plainNumberText(names.levels.rms)) + " <span class=\"note\">(rms alert)</span>",
        percentText(a.sharePastRms()), percentText(b.sharePastRms()));
    row("step beyond " + esc(plainNumberText(names.levels.step)) + " <span class=\"note\">(step alert)</span>",
        percentText(a.sharePastStep()), percentText(b.sharePastStep()));
    return out + "</tbody></table></div>";
}

// One night's part of the page: facts, the two pictures, the night's table, then a card per
// section. It closes each element it opens, so nights can follow one another.
std::string nightBody(const NightFigures &night, const FigureNames &names)
{
    // The plural follows the count: 1 gives "1 guiding section", while 0 and 3 give "sections".
    std::string out = "<h2>Night of " + esc(night.date) + "</h2><ul class=\"facts\"><li>"
                      + std::to_string(night.sections.size()) + " guiding section"
                      + (night.sections.size() == 1 ? "" : "s") + "</li><li>guiding "
                      + clockDuration(night.guidingSeconds) + "</li><li>" + std::to_string(night.frames)
                      + " frames</li><li>" + std::to_string(night.drops) + " dropped</li></ul>";
    out += "<div class=\"pictures\">";
    // The caption must take the figures of the axis being drawn, hence the choice between night.a
    // and night.b inside the loop.
    for (const PictureAxis axis : {PictureAxis::A, PictureAxis::B})
        out += "<figure>" + errorPictureSvg(night, names, axis) + "<figcaption>"
               + esc(chartCaption(names, axis, axis == PictureAxis::A ? night.a : night.b)) + "</figcaption></figure>";
    out += "</div>";
    out += "<h3>The whole night</h3>" + figuresTable(night.a, night.b, names);
    out += "<h3>Guiding sections</h3><div class=\"cards\">";
    for (const SectionFigures &s : night.sections) {
        out += "<div class=\"card\"><h3>Section " + std::to_string(s.number) + ": " + logTimeOfDay(s.start) + " to "
               + logTimeOfDay(s.end) + "</h3><ul class=\"facts\"><li>" + clockDuration(s.seconds()) + "</li><li>"
               + std::to_string(s.frames) + " frames</li><li>" + std::to_string(s.drops) + " dropped</li>"
               + (s.leftOut ? "<li>its frames left out</li>" : "") + "</ul>" + figuresTable(s.a, s.b, names);
        // A section without events gets no table, rather than a bare heading row.
        if (!s.events.empty()) {
            out += "<table class=\"events\"><thead><tr><th>Time</th><th>Event</th></tr></thead><tbody>";
            for (const GuideEvent &e : s.events)
                out += "<tr><td>" + logTimeOfDay(e.at) + "</td><td>" + esc(eventText(e)) + "</td></tr>";
            out += "</tbody></table>";
        }
        // The events of a section may be a part of those that happened; this tells the reader how
        // many the list lacks.
        if (s.eventsNotKept > 0)
            out += "<p class=\"note\">" + std::to_string(s.eventsNotKept) + " more events not listed.</p>";
        out += "</div>";
    }
    // This last div closes .cards; each card was closed in the loop.
    return out + "</div>";
}

} // namespace

// seasonPageHtml links to this name, so a night's page has to be saved under it for the link to
// work.
std::string nightPageName(const std::string &date) { return "night-" + date + ".html"; }

// Calls write in page order, and several times, so it must append. Each view points into a string
// that is gone once the call returns: write has to use or copy the text before then.
void writeNightsPage(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source,
                     const std::function<void(std::string_view)> &write)
{
    // A single night is named in the title; none or several get the general one.
    const std::string title = nights.size() == 1 ? "Guiding on the night of " + nights.front().date : "Guiding report";
    write(head(title, source) + "<p class=\"note\">Errors in " + esc(names.unit)
          + ". The rms is about zero, as this monitor shows it; the standard deviation is about the mean, as PHD2 "
            "shows its RMS. Times are the guide log's clock.</p>");
    // With no nights the page is still complete: head, this sentence and foot.
    if (nights.empty())
        write("<p>No guiding section with a readable start.</p>");
    for (const NightFigures &night : nights)
        write(nightBody(night, names));
    write(foot());
}

std::string nightsPageHtml(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source)
{
    std::string out;
    // Appending copies each piece, which the short life of the views requires.
    writeNightsPage(nights, names, source, [&out](std::string_view piece) { out += piece; });
    return out;
}

// Built in one string, as a night adds only a row here and not its sections and events.
std::string seasonPageHtml(const std::vector<NightFigures> &nights, const FigureNames &names, const PageSource &source,
                           bool linked)
{
    std::string out = head("Guiding over the season", source);
    out += "<p class=\"note\">One row per night (noon to noon, by the evening's date), errors in " + esc(names.unit)
           + ". rms: about zero, as this monitor shows it; std: about the mean, as PHD2 shows its RMS.</p>";
    out += "<figure>" + seasonPictureSvg(nights, names) + "<figcaption>Nightly rms and standard deviation</figcaption></figure>";
    out += "<div class=\"scroll\"><table><thead><tr><th>Night</th><th>Guiding</th><th>" + esc(names.a) + " rms</th><th>"
           + esc(names.a) + " std</th><th>" + esc(names.b) + " rms</th><th>" + esc(names.b)
           + " std</th><th>Star lost</th><th>Worst section</th></tr></thead><tbody>";
    for (const NightFigures &n : nights) {
        // Null when the night has no section to name; the last column then shows a dash.
        const SectionFigures *worst = worstSection(n);
        // As in figuresTable, the first axis answers for both. Without frames the four figures
        // become dashes, while guiding time and lost stars are still shown.
        const bool any = n.a.frames > 0;
        // The link is a bare file name, so it resolves only if the night pages lie in the same
        // folder as this one.
        const std::string date = linked ? "<a href=\"" + esc(nightPageName(n.date)) + "\">" + esc(n.date) + "</a>" : esc(n.date);
        out += "<tr><td>" + date + "</td><td>" + clockDuration(n.guidingSeconds) + "</td><td>"
               + (any ? fourPlaces(n.a.rms()) : "-") + "</td><td>" + (any ? fourPlaces(n.a.deviation()) : "-") + "</td><td>"
               + (any ? fourPlaces(n.b.rms()) : "-") + "</td><td>" + (any ? fourPlaces(n.b.deviation()) : "-") + "</td><td>"
               + std::to_string(n.drops) + "</td><td>"
               + (worst ? std::to_string(worst->number) + " from " + logTimeOfDay(worst->start) : "-") + "</td></tr>";
    }
    return out + "</tbody></table></div>" + foot();
}

} // namespace velmora
