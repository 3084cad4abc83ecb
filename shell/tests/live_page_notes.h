#pragma once

#include "serve_address.h"

#include <QList>
#include <QString>

#include <utility>

namespace velmora::test {

/// What the live page's line says at its longest, on a long address: each note of the token
/// rules, wrong tokens counted, and the longest token taken, too long for any line.
inline QList<std::pair<const char *, QString>> longLivePageNotes()
{
    const QHostAddress far("192.168.100.200");
    const QString made = "f19b82b22aee7f4ed60923408948d16d";
    return {
        {"no token", livePageStatus(pageAddress(far, 65535, {}), TokenRule::OpenByChoice, 0)},
        {"made token", livePageStatus(pageAddress(far, 65535, made), TokenRule::Made, 0)},
        {"wrong tokens counted", livePageStatus(pageAddress(far, 65535, made), TokenRule::Made, 12345)},
        {"longest token", livePageStatus(pageAddress(far, 65535, QString(MaxTokenLength, 'k')), TokenRule::Given, 3)},
    };
}

} // namespace velmora::test
