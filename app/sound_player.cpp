/*
 * Plays one decoded PCM sound through waveOut. play stops any current sound, opens the wave mapper
 * for the sound's format, copies the samples into pcm_, and hands them to the device as one
 * prepared header. stop resets, unprepares and closes the device, then clears all the state. With
 * CALLBACK_NULL no notification arrives, so playing and seconds poll the header flags and the
 * device's byte position.
 */
#include "sound_player.h"

namespace pw {

std::wstring SoundPlayer::play(const DecodedSound& sound) {
    // Stopping first leaves out_, header_ and pcm_ free to reuse.
    stop();
    if (sound.pcm.empty()) return L"The sound holds no samples to play.";
    if (waveOutGetNumDevs() == 0) return L"No sound device: the sound cannot be played here.";
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(sound.channels);
    format.nSamplesPerSec = sound.sampleRate;
    format.wBitsPerSample = static_cast<WORD>(sound.bits);
    // For example, stereo 16-bit gives a block of 2·16/8 = 4 bytes, and at 44100 Hz that is 176400
    // bytes per second.
    format.nBlockAlign = static_cast<WORD>(sound.channels * sound.bits / 8);
    format.nAvgBytesPerSec = sound.sampleRate * format.nBlockAlign;
    MMRESULT opened = waveOutOpen(&out_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) {
        // out_ is cleared so that stop, playing and seconds all treat the player as idle.
        out_ = nullptr;
        if (opened == MMSYSERR_NODRIVER || opened == MMSYSERR_BADDEVICEID)
            return L"No sound device: the sound cannot be played here.";
        wchar_t text[MAXERRORLENGTH] = {};
        waveOutGetErrorTextW(opened, text, MAXERRORLENGTH);
        return std::wstring(L"The sound device refuses the sound: ") + text;
    }
    bytesPerSecond_ = format.nAvgBytesPerSec;
    // Whole frames only: a device may refuse a buffer that ends mid-frame.
    pcm_.assign(sound.pcm.begin(),
                sound.pcm.end() - static_cast<long>(sound.pcm.size() % format.nBlockAlign));
    header_ = {};
    // The header points into pcm_, which must stay unchanged until stop unprepares it.
    header_.lpData = reinterpret_cast<LPSTR>(pcm_.data());
    header_.dwBufferLength = static_cast<DWORD>(pcm_.size());
    if (waveOutPrepareHeader(out_, &header_, sizeof header_) != MMSYSERR_NOERROR ||
        waveOutWrite(out_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
        // stop unprepares only when WHDR_PREPARED is set, so it also cleans up when prepare
        // succeeded but write failed.
        stop();
        return L"The sound device would not take the sound.";
    }
    return {};
}

void SoundPlayer::stop() {
    if (!out_) return;
    // The reset hands the buffer back to the program, which has to happen before the header can be
    // unprepared.
    waveOutReset(out_);
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out_, &header_, sizeof header_);
    waveOutClose(out_);
    out_ = nullptr;
    header_ = {};
    pcm_.clear();
}

// The device sets WHDR_DONE when the buffer has played to its end.
bool SoundPlayer::playing() const { return out_ && !(header_.dwFlags & WHDR_DONE); }

double SoundPlayer::seconds() const {
    if (!out_ || bytesPerSecond_ == 0) return 0;
    MMTIME time = {};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(out_, &time, sizeof time) != MMSYSERR_NOERROR ||
        time.wType != TIME_BYTES)
        return 0;
    // Bytes played divided by the rate gives seconds. For example, 88200 bytes at 176400 bytes per
    // second is 0.5 s.
    return static_cast<double>(time.u.cb) / bytesPerSecond_;
}

}  // namespace pw
