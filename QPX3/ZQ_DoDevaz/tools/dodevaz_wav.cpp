// dodevaz-wav: runs a WAVE file through the channel strip so it can be
// heard.
//
//   dodevaz-wav IN.wav OUT.wav [NAME=VALUE ...]
//
// Values are the ones the strip shows (ratio 4, attack 12.49 ms, mid-f 2000
// Hz, gains in dB, drive 0..10, knee soft/middle/hard or 0..2, switches
// on/off); threshold-offset and makeup take their plain steps 0..200, morph
// 0..120. "list" prints the names. Mono and stereo files; the output is
// 32-bit float.
#include "ZQ_DoDevaz/Channel_Strip.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Name {
    const char* name;
    long index;
};

const Name kNames[] = {
    {"drive", kDD_Drive},         {"attack", kDD_Attack},
    {"release", kDD_Release},     {"ratio", kDD_Ratio},
    {"knee", kDD_Knee},           {"threshold-offset", kDD_ThresholdOffset},
    {"makeup", kDD_MakeupRatio},  {"sc-freq", kDD_SideChainFreq},
    {"sc-gain", kDD_SideChainGain}, {"sc-q", kDD_SideChainQ},
    {"high-freq", kDD_HighFreq},  {"high-gain", kDD_HighGain},
    {"mid-freq", kDD_MidFreq},    {"mid-gain", kDD_MidGain},
    {"mid-q", kDD_MidQ},          {"low-freq", kDD_LowFreq},
    {"low-gain", kDD_LowGain},    {"total-gain", kDD_TotalGain},
    {"eq-bypass", kDD_EqBypass},  {"comp-bypass", kDD_CompBypass},
    {"morph", kDD_Morph},         {"bypass", kDD_Bypass},
};

int usage()
{
    std::fprintf(stderr, "usage: dodevaz-wav IN.wav OUT.wav [NAME=VALUE ...]\n       dodevaz-wav list\n");
    return 2;
}

// The plain value of a shown value; false when the text is not one.
bool plainValue(Channel_Strip& core, long index, const std::string& text, float& plain)
{
    if (index == kDD_Knee) {
        static const char* const kKnees[] = {"soft", "middle", "hard"};
        for (int k = 0; k < 3; ++k) {
            if (text == kKnees[k]) {
                plain = float(k);
                return true;
            }
        }
    }
    if (index == kDD_EqBypass || index == kDD_CompBypass || index == kDD_Bypass) {
        if (text == "on" || text == "off") {
            plain = text == "on" ? 1.0f : 0.0f;
            return true;
        }
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end || !std::isfinite(v))
        return false;
    if (index == kDD_Drive || (index >= kDD_Attack && index <= kDD_Ratio) ||
        (index >= kDD_SideChainFreq && index <= kDD_TotalGain))
        plain = core.ConvertInValue2TabIndex(index, v);
    else
        plain = float(v);
    const sQPXCalcDefParam& p = QPX_Param[index];
    return plain >= p.min && plain <= p.max;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        char text[64];
        for (const Name& n : kNames) {
            const sQPXCalcDefParam& p = QPX_Param[n.index];
            const float def = ProgramDefault[0].values[n.index];
            if (p.convTable && p.convTable->textProc && p.kind == 0)
                p.convTable->textProc(def, text);
            else
                std::snprintf(text, sizeof text, "%g", double(def));
            std::printf("%-18s %-18s default %s %s\n", n.name, p.name, text, p.label);
        }
        return 0;
    }
    if (argc < 3)
        return usage();

    qpx3host::WavAudio audio;
    std::string error;
    if (!qpx3host::readWav(argv[1], audio, error)) {
        std::fprintf(stderr, "dodevaz-wav: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (audio.channels.empty() || audio.channels.size() > 2) {
        std::fprintf(stderr, "dodevaz-wav: %s: only mono and stereo files\n", argv[1]);
        return 1;
    }

    YChannel_StripEffect* effect = CreateChannelStripEffect(nullptr);
    Channel_Strip* core = static_cast<Channel_Strip*>(effect->GetPluginCore());
    YParameterStorageBase* storage = effect->GetParameterStorage();
    effect->SetSampleRate(audio.sampleRate);
    int result = 0;
    for (int i = 3; i < argc && result == 0; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        long index = -1;
        for (const Name& n : kNames) {
            if (name == n.name)
                index = n.index;
        }
        float plain = 0;
        if (eq == std::string::npos || index < 0 || !plainValue(*core, index, arg.substr(eq + 1), plain)) {
            std::fprintf(stderr, "dodevaz-wav: cannot set '%s' (see dodevaz-wav list)\n", arg.c_str());
            result = 2;
            break;
        }
        effect->SetParameter(index, storage->YLibToNormalized(index, plain));
    }

    if (result == 0) {
        const long frames = long(audio.frames());
        const long channels = long(audio.channels.size());
        qpx3host::PeakLevel peakIn, peakOut;
        for (long pos = 0; pos < frames; pos += 512) {
            const long n = std::min<long>(512, frames - pos);
            float* buffers[2] = {audio.channels[0].data() + pos,
                                 audio.channels[size_t(channels - 1)].data() + pos};
            for (long c = 0; c < channels; ++c) {
                for (long k = 0; k < n; ++k)
                    peakIn.add(buffers[c][k]);
            }
            YProcessData d{};
            d.inputs = buffers;
            d.outputs = buffers;
            d.inputChannels = channels;
            d.outputChannels = channels;
            d.frames = n;
            core->DoProcessEx(&d);
            for (long c = 0; c < channels; ++c) {
                for (long k = 0; k < n; ++k)
                    peakOut.add(buffers[c][k]);
            }
        }
        if (!qpx3host::writeWav(argv[2], audio, error)) {
            std::fprintf(stderr, "dodevaz-wav: %s: %s\n", argv[2], error.c_str());
            result = 1;
        } else {
            std::printf("%ld frames, %ld channel(s), %.0f Hz: peak in %s, out %s\n", frames, channels,
                        audio.sampleRate, peakIn.text().c_str(), peakOut.text().c_str());
        }
    }
    effect->DoDispose();
    delete effect;
    return result;
}
