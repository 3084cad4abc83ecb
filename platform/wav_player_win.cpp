#include "wav_player.h"

#include <QString>

#include <windows.h>

#include <mmsystem.h>

namespace velmora {

// The system plays the file on a thread of its own and stops the one before; nothing to keep.
struct WavPlayer::Output {};

WavPlayer::WavPlayer() = default;

WavPlayer::~WavPlayer() { ::PlaySoundW(nullptr, nullptr, 0); }

void WavPlayer::play(const std::string &path)
{
    const std::wstring file = QString::fromStdString(path).toStdWString();
    // No default beep for a missing or unplayable file: it stays silent, as elsewhere.
    if (!::PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT))
        ::PlaySoundW(nullptr, nullptr, 0); // a failed start still ends the one before
}

} // namespace velmora
