#pragma once

#include "services.h"

#include <memory>

namespace velmora {

/// Plays the alert sounds, WAV files: asynchronous; a new sound replaces one still playing;
/// a missing or unplayable file plays nothing and says nothing. Qt Multimedia where Qt has
/// it, the system's own sound call on Windows.
class WavPlayer : public SoundPlayer {
public:
    WavPlayer();
    ~WavPlayer() override;
    WavPlayer(const WavPlayer &) = delete;
    WavPlayer &operator=(const WavPlayer &) = delete;
    void play(const std::string &path) override;

private:
    struct Output;
    std::unique_ptr<Output> m_output; ///< set up at the first sound, not at start-up
};

} // namespace velmora
