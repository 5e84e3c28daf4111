// The audio clip loaders: WAV, AIFF, Ogg Vorbis and MP3 files made by sox and ffmpeg decode to
// the samples the tools decode, whole or streamed (from the open file or from memory); the
// format comes from the first bytes (web addresses: the extension); a streamed file stays open
// until Release; failures give no clip, with the completion still called once.

#include "assets/audio_clip_loader.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "assets/default_source.h"
#include "assets/testing/asset_test_support.h"
#include "common/common_services.h"
#include "common/testing/refused.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"

namespace Taleweave::App {
namespace {

using Testing::Bytes;

// Joins byte pairs low byte first, as the tools' .raw files hold them, whatever the host's byte
// order: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives 65535, which the cast turns into -1. An odd
// last byte is left out.
std::vector<std::int16_t> ReadS16(const std::string& path) {
    const Bytes bytes = Testing::ReadBytes(path);
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return out;
}

// All samples of a clip as 16-bit values (a streamed clip is read to its end).
std::vector<std::int16_t> SamplesOf(const Platform::AudioClip& clip) {
    if (!clip.IsStreamed()) return {clip.Int16Samples().begin(), clip.Int16Samples().end()};
    std::vector<std::int16_t> out;
    // The stream may have been read already; going back to the start gives the whole clip wherever
    // it stood.
    clip.Stream()->Seek(0);
    // Room for 1024 frames. Read answers in frames, not samples, hence the multiplication by the
    // channel count in the loop: 10 stereo frames fill 20 floats.
    std::vector<float> buffer(1024 * static_cast<std::size_t>(clip.Channels()));
    for (std::size_t frames; (frames = clip.Stream()->Read(buffer)) > 0;) {
        for (std::size_t i = 0; i < frames * static_cast<std::size_t>(clip.Channels()); ++i) {
            // Clamping first keeps the rounded value inside 16 bits. -1.0 gives -32767 and never
            // -32768, so a streamed sample can be a step away from the tool's value.
            out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f)));
        }
    }
    return out;
}

// Clips of different length give 1048576, more than two 16-bit samples can differ (65535), so a
// wrong length fails every tolerance. The subtraction is done in int and cannot overflow.
int MaxDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    if (a.size() != b.size()) return 1 << 20;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// The sound files are made once for the suite and only read by the tests, while the context, the
// log and the world are new for each test.
class AudioClipLoaderTest : public ::testing::Test {
protected:
    // A fresh context: what the test wires ends with it.
    Common::CommonServices::Scope context_;
    // Needs sox and ffmpeg on the machine; each command must succeed, as the tests compare against
    // its output.
    static void SetUpTestSuite() {
        dir = new Testing::ScratchFolder("audio");
        // The single quotes keep the path one shell argument even if the folder's name has spaces.
        const std::string tone = "'" + *dir / "tone.wav" + "'";
        // Each channel has its own tone, so swapped or mixed channels show as differences. Half a
        // second at 22050 Hz is 11025 frames, or 22050 samples over both channels.
        ASSERT_TRUE(Testing::Run("sox -n -r 22050 -c 2 -b 16 " + tone + " synth 0.5 sine 440 sine 660 gain -3"));
        ASSERT_TRUE(Testing::Run("sox " + tone + " '" + *dir / "tone.aiff" + "'"));
        ASSERT_TRUE(Testing::Run("sox " + tone + " -C 5 '" + *dir / "tone.ogg" + "'"));
        ASSERT_TRUE(Testing::Run("ffmpeg -loglevel error -y -i " + tone + " -c:a libmp3lame -b:a 160k '" +
                                 *dir / "tone.mp3" + "'"));
        // One channel at another rate, so a decoder that assumed stereo or 22050 Hz would be
        // noticed.
        ASSERT_TRUE(Testing::Run("sox -n -r 8000 -c 1 -b 16 '" + *dir / "mono.wav" + "' synth 0.2 sine 300"));
        // The tools' own decodes, as 16-bit samples.
        for (const char* file : {"tone.wav", "tone.aiff", "tone.ogg", "mono.wav"}) {
            ASSERT_TRUE(Testing::Run("sox '" + *dir / file + "' -t s16 -e signed -L '" +
                                     *dir / (std::string(file) + ".raw") + "'"));
        }
        ASSERT_TRUE(Testing::Run("ffmpeg -loglevel error -y -i '" + *dir / "tone.mp3" + "' -f s16le '" +
                                 *dir / "tone.mp3.raw" + "'"));
        // One byte short of the four that the format check reads from a streamed file.
        Testing::WriteBytes(*dir / "three.wav", Testing::Bytes{'R', 'I', 'F'});
        // The first four bytes say WAV and the other 196 are filler, so the format is recognised
        // and the failure comes from the decoder.
        Bytes damaged = {'R', 'I', 'F', 'F'};
        damaged.resize(200, 0x33);
        Testing::WriteBytes(*dir / "damaged.wav", damaged);
        // Starts with FLAC's own marker, which DetectAudioFormat does not know.
        Testing::WriteBytes(*dir / "flac-looking.mp3", Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 34, 1, 2, 3, 4, 5, 6, 7, 8});
        // Cut inside its headers, as a download cut short leaves it.
        const Bytes ogg = Testing::ReadBytes(*dir / "tone.ogg");
        // The range is valid only while tone.ogg has at least 200 bytes.
        Testing::WriteBytes(*dir / "cut.ogg", Bytes(ogg.begin(), ogg.begin() + 200));
    }
    static void TearDownTestSuite() {
        // The folder object goes with the suite; the null pointer lets a repeated run set it up
        // afresh.
        delete dir;
        dir = nullptr;
    }

    // Expects the completion to have run once by the time Load returns, so it suits sources and
    // web requests that answer within the call. Those that answer later need a polling loop, as in
    // the HTTP tests. The clip returned is shared and may outlive the loader.
    template <class Loader>
    std::shared_ptr<Platform::AudioClip> LoadWith(Loader& loader, std::vector<std::string> names) {
        int completions = 0;
        loader.Load(names, [&] { ++completions; });
        EXPECT_EQ(completions, 1);
        return loader.asset;
    }

    static Testing::ScratchFolder* dir;
    // Must stay declared before world_: members are initialised in declaration order, and world_
    // takes this pointer in its initialiser.
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    Platform::World world_{log_};
};

Testing::ScratchFolder* AudioClipLoaderTest::dir = nullptr;

TEST_F(AudioClipLoaderTest, TheFirstBytesTellTheFormat) {
    struct Case {
        Bytes data;
        AudioFormat format;
    };
    // Neither MP3 case is matched by a magic: an ID3 tag and a bare frame header both fall through
    // to the default, as do the three-byte "RIF" and empty data.
    const Case cases[] = {
        {{'O', 'g', 'g', 'S', 0}, AudioFormat::OggVorbis},
        {{'R', 'I', 'F', 'F', 0}, AudioFormat::Wav},
        {{'F', 'O', 'R', 'M', 0}, AudioFormat::Aiff},
        {{'I', 'D', '3', 4, 0}, AudioFormat::Mp3},
        {{0xFF, 0xFB, 0x90, 0x64}, AudioFormat::Mp3},
        {{'R', 'I', 'F'}, AudioFormat::Mp3},
        {{}, AudioFormat::Mp3},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioClipLoader::DetectAudioFormat(c.data), c.format);
    EXPECT_TRUE(AudioClipLoader::StartsWithMagic({}, ""));
    EXPECT_TRUE(AudioClipLoader::IsUrl("https://a/b"));
    EXPECT_TRUE(AudioClipLoader::IsUrl("http://a/b"));
    EXPECT_FALSE(AudioClipLoader::IsUrl("HTTPS://a/b"));
    EXPECT_FALSE(AudioClipLoader::IsUrl("/cache/a.ogg"));
}

// The files of a folder as bytes only: it cannot tell where they live.
class BytesOnlySource final : public Common::IResourceSource {
public:
    explicit BytesOnlySource(std::filesystem::path root) : files_(std::move(root)) {}
    // Only LoadData is passed on and GetUrl stays the base's, so the loader learns no location and
    // even a streamed load decodes from memory.
    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        files_.LoadData(name, std::move(onLoaded));
    }

private:
    Common::FolderResourceSource files_;
};

// Takes each file through four routes: whole and streamed, with a source that can name the file's
// place and with one that gives only bytes.
TEST_F(AudioClipLoaderTest, EveryFormatDecodesLikeItsToolWholeAndStreamed) {
    struct Case {
        const char* file;
        int channels, rate;
        int wholeTolerance, streamTolerance;
    };
    // The tolerances are steps of a 16-bit sample. WAV and AIFF must match exactly when whole and
    // may be one step off when streamed, where samples pass through float; the lossy formats get
    // more room, since two decoders need not round alike.
    const Case cases[] = {
        {"tone.wav", 2, 22050, 0, 1},   {"tone.aiff", 2, 22050, 0, 1}, {"tone.ogg", 2, 22050, 2, 2},
        {"tone.mp3", 2, 22050, 40, 40}, {"mono.wav", 1, 8000, 0, 1},
    };
    for (bool located : {false, true}) {
        if (located) {
            Common::CommonServices::Current().resourceSource =
                std::make_shared<Common::FolderResourceSource>(dir->Path());
        } else {
            Common::CommonServices::Current().resourceSource = std::make_shared<BytesOnlySource>(dir->Path());
        }
        for (const Case& c : cases) {
            const auto expected = ReadS16(*dir / (std::string(c.file) + ".raw"));
            ASSERT_FALSE(expected.empty());
            AudioClipLoader whole;
            const auto clip = LoadWith(whole, {c.file});
            ASSERT_TRUE(clip) << c.file;
            EXPECT_FALSE(clip->IsStreamed());
            EXPECT_FALSE(whole.HasOpenFile());  // without streaming a file is read through the source
            EXPECT_EQ(clip->Name(), c.file);
            EXPECT_EQ(clip->Channels(), c.channels);
            EXPECT_EQ(clip->SampleRate(), c.rate);
            EXPECT_LE(MaxDifference(SamplesOf(*clip), expected), c.wholeTolerance) << c.file;

            StreamingAudioFileLoader streaming;
            const auto streamed = LoadWith(streaming, {c.file});
            ASSERT_TRUE(streamed) << c.file;
            EXPECT_TRUE(streamed->IsStreamed());
            EXPECT_EQ(streaming.HasOpenFile(), located) << c.file;  // from the open file, else from memory
            EXPECT_EQ(streamed->Name(), c.file);
            // Samples counts per channel while the expected values hold all channels interleaved:
            // tone.wav has 22050 values and 11025 samples per channel.
            EXPECT_EQ(streamed->Samples(), expected.size() / static_cast<std::size_t>(c.channels)) << c.file;
            EXPECT_LE(MaxDifference(SamplesOf(*streamed), expected), c.streamTolerance) << c.file;
            // Comes after the samples are compared, since releasing closes the file the clip reads
            // from.
            streaming.Release();
            EXPECT_FALSE(streaming.asset);
            EXPECT_FALSE(streaming.HasOpenFile());
            std::vector<float> buffer(64);
            EXPECT_EQ(streamed->Stream()->Read(buffer), 0u);  // a clip kept past Release just ends
        }
    }
    // Covers all the loads above: none of the routes may log anything.
    EXPECT_EQ(log_->Count(), 0u);
}

TEST_F(AudioClipLoaderTest, FilesThatDoNotDecodeGiveNoClip) {
    Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(dir->Path());
    // The first four bytes cannot be read, so the loader closes the file itself and no decoder is
    // asked. That is the difference from the damaged file below, which gets as far as the decoder.
    StreamingAudioFileLoader tooShort;
    EXPECT_FALSE(LoadWith(tooShort, {"three.wav"}));
    EXPECT_FALSE(tooShort.HasOpenFile());
    // A file that fails to decode stays open until Release.
    StreamingAudioFileLoader damaged;
    EXPECT_FALSE(LoadWith(damaged, {"damaged.wav"}));
    EXPECT_TRUE(damaged.HasOpenFile());
    damaged.Release();
    EXPECT_FALSE(damaged.HasOpenFile());
    damaged.Release();  // twice is harmless
    AudioClipLoader missing;
    missing.Release();  // before any load too
    EXPECT_FALSE(LoadWith(missing, {"missing.ogg"}));
    AudioClipLoader whole;
    EXPECT_FALSE(LoadWith(whole, {"damaged.wav"}));
    // Leading bytes that announce no format are taken as MP3, so a FLAC file does not decode.
    EXPECT_FALSE(LoadWith(whole, {"flac-looking.mp3"}));
    // One line from the streamed load and one from the whole load, which decode along different
    // routes but log the same text.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot decode audio clip \"damaged.wav\""), 2u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot decode audio clip \"flac-looking.mp3\""), 1u);
    // An Ogg file cut inside its headers is refused, whole and streamed; what the decoder made
    // for it is freed (the sanitizer build checks).
    AudioClipLoader cutWhole;
    EXPECT_FALSE(LoadWith(cutWhole, {"cut.ogg"}));
    StreamingAudioFileLoader cutStreamed;
    EXPECT_FALSE(LoadWith(cutStreamed, {"cut.ogg"}));
    cutStreamed.Release();
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot decode audio clip \"cut.ogg\""), 2u);
    EXPECT_EQ(AudioClipLoader().AssetType(), typeid(Platform::AudioClip));
}

// Calls DecodeAudio directly, without a loader. Past the first few bytes a cut file may decode or
// be refused; what counts is that the call returns and that a stream it gives can be read to its
// end.
TEST_F(AudioClipLoaderTest, CutAndHostileFilesDecodeSafely) {
    for (const char* file : {"tone.wav", "tone.aiff", "tone.ogg", "tone.mp3"}) {
        const Bytes data = Testing::ReadBytes(*dir / file);
        // Taken from the uncut data, so a cut of 0 to 3 bytes still goes to the file's own decoder
        // instead of falling back to MP3.
        const AudioFormat format = AudioClipLoader::DetectAudioFormat(data);
        // Small steps through the start, where the headers are, and large ones after it: 0, 7, 14
        // and so on to 252, then 259, 768, 1277.
        for (std::size_t cut = 0; cut < data.size(); cut += cut < 256 ? 7 : 509) {
            for (bool streaming : {false, true}) {
                const auto clip = DecodeAudio(std::make_shared<MemoryAudioStream>(
                                                  Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut))),
                                              format, file, streaming);
                // A RIFF or FORM header with its type takes 12 bytes, so anything shorter must be
                // refused; from there on both outcomes are allowed.
                if (cut < 12) {
                    EXPECT_TRUE(Common::Testing::Refused(clip)) << file << " cut at " << cut;
                }
                if (clip && (*clip)->IsStreamed()) {
                    // SamplesOf reads the cut stream to its end, so decoding beyond the headers is
                    // exercised too, not just the opening.
                    EXPECT_EQ(SamplesOf(**clip).size() % static_cast<std::size_t>((*clip)->Channels()), 0u);
                }
            }
        }
        // A header whose sizes and counts are all 0xFF.
        Bytes hostile = data;
        // Bytes 0 to 3 keep the magic and bytes 4 to 63 become 0xFF, or fewer in a shorter file.
        // The result is dropped, as either outcome will do.
        for (std::size_t at = 4; at < std::min<std::size_t>(hostile.size(), 64); ++at) hostile[at] = 0xFF;
        (void)DecodeAudio(std::make_shared<MemoryAudioStream>(hostile), format, file, false);
    }
}

// A source that places its resources on the web.
class WebSource final : public Common::IResourceSource {
public:
    explicit WebSource(std::string base = "https://cdn.example/") : base_(std::move(base)) {}
    // Answers at once with no data and counts the call, so a test can show that a sound with a web
    // address is not also read through the source.
    void LoadData(std::string_view, BytesCallback onLoaded) override {
        ++loads;
        onLoaded(nullptr, 0, {});
    }
    bool GetUrl(std::string_view name, std::string& location) override {
        location = base_ + std::string(name);
        return true;
    }
    int loads = 0;

private:
    std::string base_;
};

TEST_F(AudioClipLoaderTest, WebAddressesGoThroughTheWebRequestByExtension) {
    auto source = std::make_shared<WebSource>();
    Common::CommonServices::Current().resourceSource = source;
    std::vector<std::pair<std::string, AudioFormat>> requests;
    // Answers within the call, as LoadWith needs, and records what it was asked for.
    const AudioClipLoader::WebRequest web = [&](const std::string& url, AudioFormat format,
                                                AudioClipLoader::Callback onLoaded) {
        requests.emplace_back(url, format);
        // The clip comes with a name of its own, so the name check below shows that LoadFromUrl
        // renames it to the address.
        onLoaded(Platform::AudioClip::FromPcm16("downloaded", 1, 8000, {1, 2, 3}));
    };
    struct Case {
        const char* name;
        bool streaming;
        AudioFormat format;
    };
    // "Music.MP3" needs the extension lowered, "a.mp3?v=2" needs the query cut off, and
    // "bgm/noextension" must not take the dot of the host for an extension.
    const Case cases[] = {
        {"Music.MP3", false, AudioFormat::Mp3},    {"Music.MP3", true, AudioFormat::Mp3},
        {"voice.wav", false, AudioFormat::Wav},    {"sound.aiff", true, AudioFormat::Aiff},
        {"bgm.ogg", true, AudioFormat::OggVorbis}, {"bgm/noextension", false, AudioFormat::OggVorbis},
        {"a.mp3?v=2", false, AudioFormat::Mp3},
    };
    for (const Case& c : cases) {
        requests.clear();
        std::shared_ptr<Platform::AudioClip> clip;
        if (c.streaming) {
            StreamingAudioFileLoader loader(web);
            // The names after the first must cause no request, which the count of one below
            // checks.
            clip = LoadWith(loader, {c.name, "extra", "more"});
            EXPECT_FALSE(loader.HasOpenFile());
        } else {
            AudioClipLoader loader(web);
            clip = LoadWith(loader, {c.name, "extra"});
        }
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].first, "https://cdn.example/" + std::string(c.name));
        EXPECT_EQ(requests[0].second, c.format) << c.name;
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Name(), "https://cdn.example/" + std::string(c.name));
    }
    EXPECT_EQ(source->loads, 0);
    // A loader given no web request has no clip, and a line says why.
    AudioClipLoader loader;
    // The address is known but nothing can fetch it: the load still completes once, without a
    // clip.
    EXPECT_FALSE(LoadWith(loader, {"x.ogg"}));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "No web request for audio clips"), 1u);
}

// `server` listening on a loopback port in a thread of its own while this lives, and the
// story's resource source naming its addresses.
class Listening {
public:
    // Binding comes first, so the port is known before the thread starts. If it fails, no thread
    // runs and the story's source is left alone; a test has to check Bound before using the
    // address.
    explicit Listening(httplib::Server& server) : server_(server), port_(server.bind_to_any_port("127.0.0.1")) {
        if (port_ <= 0) return;
        // The constructor then waits until the server runs, so that a test's first request, or an
        // early stop, cannot come before it listens.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        base_ = "http://127.0.0.1:" + std::to_string(port_) + "/";
        Common::CommonServices::Current().resourceSource = std::make_shared<WebSource>(base_);
    }
    // Stop has to come before join: listen_after_bind returns only once the server is stopped, so
    // joining first would wait forever. Destroying a thread that is still joinable would end the
    // program.
    ~Listening() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // The thread's function holds this, so the object has to stay where it was made.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    bool Bound() const { return port_ > 0; }
    const std::string& Base() const { return base_; }

private:
    httplib::Server& server_;
    int port_;
    std::thread thread_;
    std::string base_;
};

TEST_F(AudioClipLoaderTest, TheHttpWebRequestDownloadsAndDecodesByTheExtension) {
    httplib::Server server;
    const Bytes wav = Testing::ReadBytes(*dir / "mono.wav");
    server.Get("/voice.wav", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(wav.begin(), wav.end()), "audio/wav");
    });
    server.Get("/voice.ogg", [&](const httplib::Request&, httplib::Response& res) {  // WAV bytes named .ogg
        res.set_content(std::string(wav.begin(), wav.end()), "audio/ogg");
    });
    // Made after the routes are set, and after the server and the WAV bytes it serves. Locals are
    // destroyed in reverse order, so the listening thread has ended before either of them goes.
    const Listening listening(server);
    ASSERT_TRUE(listening.Bound());
    const std::string& base = listening.Base();
    // Kept for the whole test, because the web request holds the client only weakly and would
    // answer null without it.
    auto client = std::make_shared<Platform::HttpClient>();
    const AudioClipLoader::WebRequest web = AudioClipLoader::HttpWebRequest(client);
    struct Case {
        const char* name;
        bool decodes;
    };
    // One download that decodes, one whose extension sends WAV bytes to the Ogg decoder, and one
    // address the server does not have. All three must complete exactly once.
    for (const Case& c : {Case{"voice.wav", true}, Case{"voice.ogg", false}, Case{"missing.wav", false}}) {
        AudioClipLoader loader(web);
        int completions = 0;
        loader.Load({c.name}, [&] { ++completions; });
        // The download moves on only while the client is polled; the cap on the rounds lets a lost
        // completion fail the test instead of hanging it.
        for (int i = 0; i < 500 && completions == 0; ++i) client->Poll(std::chrono::milliseconds(10));
        EXPECT_EQ(completions, 1) << c.name;
        EXPECT_EQ(static_cast<bool>(loader.asset), c.decodes) << c.name;
        if (loader.asset) {
            EXPECT_EQ(loader.asset->Name(), base + c.name);
            EXPECT_EQ(SamplesOf(*loader.asset), ReadS16(*dir / "mono.wav.raw"));
        }
    }
}

// A sound fetched by address is bounded as a download is: an endless body stops at the size
// the fetcher's list gives the address (or at the loaders' own limit), and one that trickles at
// the deadline of a download of that size; each gives no clip and one line saying why.
TEST_F(AudioClipLoaderTest, TheHttpWebRequestStopsAnEndlessOrTricklingBody) {
    httplib::Server server;
    server.Get("/endless.wav", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again and again and never says it is done, so the body has no end
        // of its own. The first piece of 16384 bytes is already over the 4096 allowed; once the
        // client hangs up, a failed write ends the provider.
        res.set_chunked_content_provider("audio/wav", [](std::size_t, httplib::DataSink& sink) {
            const std::string piece(16384, 'e');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.Get("/trickle.wav", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("audio/wav", [](std::size_t, httplib::DataSink& sink) {
            // One byte every 50 ms would take over three minutes to reach 4096, so only the
            // deadline can stop this body.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write("t", 1);
        });
    });
    const Listening listening(server);
    ASSERT_TRUE(listening.Bound());
    const std::string& base = listening.Base();
    auto client = std::make_shared<Platform::HttpClient>();
    // Listed at 4 KB; the deadline of such a download a fifth of a second and a quarter.
    const AudioClipLoader::WebRequest web = AudioClipLoader::HttpWebRequest(
        client, [](const std::string&) { return std::optional<std::uint64_t>(4096); },
        Platform::DownloadDeadline{std::chrono::milliseconds(200), 16 * 1024});
    struct Case {
        const char* name;
        const char* why;
    };
    // At 16384 bytes a second, 4096 bytes add 250 ms to the fixed 200 ms, so the trickle ends
    // after about 450 ms with some nine bytes received. The second field is a word the logged
    // reason must contain.
    for (const Case& c : {Case{"endless.wav", "larger"}, Case{"trickle.wav", "time"}}) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the counts of one below belong to this download alone.
        log_->Clear();
        AudioClipLoader loader(web);
        int completions = 0;
        loader.Load({c.name}, [&] { ++completions; });
        for (int i = 0; i < 1000 && completions == 0; ++i) client->Poll(std::chrono::milliseconds(10));
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(loader.asset);
        // This plain address comes out of RedactUrl unchanged, so the line can be looked up by it.
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "Cannot load audio clip \"" + base + c.name + "\""), 1u);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, c.why), 1u) << c.why;
    }
}

TEST_F(AudioClipLoaderTest, ACompletionAfterTheLoaderIsGoneDoesNothing) {
    // Keeps the callback in pending instead of answering, so the test decides when the answer
    // comes.
    auto later = std::make_shared<Testing::LaterSource>();
    Common::CommonServices::Current().resourceSource = later;
    int completions = 0;
    {
        // The inner block ends the loader while its request is still open.
        AudioClipLoader loader;
        loader.Load({"a.ogg"}, [&] { ++completions; });
        EXPECT_EQ(completions, 0);  // loading ends later, after a download
    }
    ASSERT_TRUE(later->pending);
    const Bytes wav = Testing::ReadBytes(*dir / "mono.wav");
    // The bytes are a good WAV file, told by their first bytes despite the .ogg name, so the
    // answer gets through decoding. Only the expired weak pointer in LoadInto keeps the completion
    // from running.
    later->pending(wav.data(), static_cast<std::int32_t>(wav.size()), {});
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace Taleweave::App
