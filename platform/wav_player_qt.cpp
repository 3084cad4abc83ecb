/*
 * Plays one sound at a time through a Qt effect created on first use and then reused.
 */
#include "wav_player.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace velmora {

struct WavPlayer::Output {
    QSoundEffect effect;
};

WavPlayer::WavPlayer() = default;

// Defaulted here because destroying Output needs its full definition.
WavPlayer::~WavPlayer() = default;

void WavPlayer::play(const std::string &path)
{
    // Comes before the existence check, so a missing file still silences the previous sound.
    if (m_output)
        m_output->effect.stop();
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file))
        return;
    if (!m_output)
        m_output = std::make_unique<Output>();
    const QUrl url = QUrl::fromLocalFile(file);
    if (m_output->effect.source() != url)
        m_output->effect.setSource(url);
    m_output->effect.play(); // plays once loaded; a file that fails to load stays silent
}

} // namespace velmora
