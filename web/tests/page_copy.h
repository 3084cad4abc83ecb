#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace velmora::test {

/// A page's copy of the current recording's samples, kept the way the page's script keeps it.
struct PageCopy {
    QString recordingId;
    QJsonArray samples;

    /// Takes one answer of the page's data. True when the copy now holds every sample.
    bool take(const QJsonObject &answer)
    {
        if (answer["recording_id"].toString() != recordingId) {
            recordingId = answer["recording_id"].toString();
            samples = {};
        }
        while (samples.size() > answer["from"].toInt())
            samples.removeLast();
        for (const QJsonValue &s : answer["samples"].toArray())
            samples.append(s);
        return samples.size() >= answer["count"].toInt();
    }
};

} // namespace velmora::test
