// taravelle's benchmark: frame rate, memory, start-up latency and work per
// frame, each against a baseline run side by side in the same invocation.
//   taravelle-bench [PAIRS] [--slowdown F]   everything, PAIRS >= 5 (default)
//   taravelle-bench --work                   instructions per frame only
// --slowdown 0.05 makes each of the demo's frames 5 % longer.
// Prints a table and exits non-zero, naming the figure, if a limit is not met.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "support/demo_run.h"
#include "support/frame_log.h"
#include "support/proc.h"
#include "support/xserver.h"

using namespace std::chrono_literals;

namespace {
struct Counter {
    long long swaps = 0, at = 0, first = 0;
};

Counter readCounter(const std::string& path)
{
    Counter c;
    std::istringstream in(readFile(path));
    in >> c.swaps >> c.at >> c.first;
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

enum Program { demoProgram, sameFrames, clearOnly };
const char* const programFiles[] = {"taravelle", "bench_same_frames", "bench_clear_only"};

// Every program shows the cube at its angles of 600 ms (40, 40 and 60
// degrees) from its first frame on: the same frames, whenever it started.
const int poseMs = 600;

// Frame rate against the same-frames baseline may not fall below this:
// between the real build and one made 5 % slower per frame (docs/bench.md has
// the runs behind it).
const double frameRateLimit = 0.97;

const auto warmUp = 1000ms;
const auto measure = 3000ms;

// Busy time added to each of the demo's frames, in ns: 0 but for a run
// that shows a slowed build fails the limits (--slowdown).
long long demoSpinNs = 0;

// Frame-rate rounds come in pairs, the demo started first in one and second
// in the other; each pair counts once, as the geometric mean of its two
// ratios, which cancels the bias of the order. Pairs are added while their
// spread is wide.
const int minPairs = 5;
const int maxPairs = 10;
// Highest pair ratio minus lowest above which the pairs disagree.
const double wideSpread = 0.06;
// Pairs that still spread wider than this after the last one say the
// machine is too busy to measure: the figures mean nothing and the bench
// fails (docs/bench.md has the quiet and loaded runs behind it).
const double noisySpread = 0.12;

double geometricMean(double a, double b)
{
    return std::sqrt(a * b);
}

// Pair means of per-round ratios, rounds 2k and 2k + 1 making pair k.
std::vector<double> pairMeans(const std::vector<double>& perRound)
{
    std::vector<double> pairs;
    for (size_t i = 0; i + 1 < perRound.size(); i += 2)
        pairs.push_back(geometricMean(perRound[i], perRound[i + 1]));
    return pairs;
}

double spread(const std::vector<double>& v)
{
    return v.empty()
               ? 0.0
               : *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
}

// One program under measurement on an Xvfb server of its own, with the
// frame probe preloaded.
struct Session {
    std::unique_ptr<XServer> server;
    std::unique_ptr<XConnection> x;
    std::unique_ptr<Process> process;
    std::string dir, counter;
    double launchToBoxMs = 0;   // the demo only
    double answerToFrameMs = 0; // the demo only
    double launchToFrameMs = 0; // baselines only
    ~Session()
    {
        if (process)
            process->stop(10s);
        if (!dir.empty())
            removeTree(dir);
    }
};

// Focuses the question box and answers No with Alt+N.
void answerNo(XConnection& x, Window box)
{
    if (!x.focus(box))
        throw std::runtime_error("the question box never held the focus");
    x.key("alt+n");
}

// Before a baseline starts, its server goes through what the demo's does
// at start: the question box, started by the program's own code with the
// environment it gives the box, shown, focused and answered with Alt+N.
void askAsTheDemoDoes(XConnection& x, const std::string& display)
{
    Process asker({buildDir() + "/bench_ask"}, {"DISPLAY=" + display});
    answerNo(x, x.waitForWindow(questionTitle, 20s));
    const ProcessResult r = asker.wait(20s);
    if (!r.exited || r.exitCode != 1)
        throw std::runtime_error("the baseline's question box did not answer No");
}

// Starts `program`, answers the demo's question with No, and returns once
// the first frame is on screen.
std::unique_ptr<Session> start(Program program)
{
    auto s = std::make_unique<Session>();
    std::string why;
    s->server = XServer::startXvfb(&why);
    if (!s->server) {
        std::fprintf(stderr, "bench: %s\n", why.c_str());
        std::exit(2);
    }
    s->dir = makeTempDir();
    s->counter = s->dir + "/swaps";
    s->x = std::make_unique<XConnection>(s->server->display());
    if (program != demoProgram)
        askAsTheDemoDoes(*s->x, s->server->display());
    const long long launched = nowNs();
    // An empty shader cache of its own: every program compiles its shaders
    // alike, whatever earlier runs left (docs/bench.md says why it matters).
    std::vector<std::string> env = {"DISPLAY=" + s->server->display(),
                                    preloading({"libframe_probe.so"}),
                                    "TARAVELLE_PROBE_COUNTER=" + s->counter,
                                    "TARAVELLE_PROBE_POSE_MS=" + std::to_string(poseMs),
                                    "MESA_SHADER_CACHE_DIR=" + s->dir + "/shader-cache"};
    if (program == demoProgram && demoSpinNs > 0)
        env.push_back("TARAVELLE_PROBE_SPIN_NS=" + std::to_string(demoSpinNs));
    s->process = std::make_unique<Process>(
        std::vector<std::string>{buildDir() + "/" + programFiles[program]}, env);
    long long answered = 0;
    if (program == demoProgram) {
        const Window box = s->x->waitForWindow(questionTitle, 20s);
        s->launchToBoxMs = (nowNs() - launched) / 1e6;
        answerNo(*s->x, box);
        answered = nowNs();
    }
    Counter c;
    if (!waitUntil(20s, [&] { return (c = readCounter(s->counter)).first != 0; })) {
        std::fprintf(stderr, "bench: %s drew no frame\n", programFiles[program]);
        std::exit(2);
    }
    if (program == demoProgram)
        s->answerToFrameMs = (c.first - answered) / 1e6;
    else
        s->launchToFrameMs = (c.first - launched) / 1e6;
    return s;
}

struct Rate {
    double fps = 0, rssMiB = 0;
};

// Measures two running sessions over the same stretch of time, so both see
// the same load on the machine.
std::pair<Rate, Rate> measureTogether(Session& a, Session& b)
{
    std::this_thread::sleep_for(warmUp);
    const Counter a0 = readCounter(a.counter), b0 = readCounter(b.counter);
    std::this_thread::sleep_for(measure);
    const Counter a1 = readCounter(a.counter), b1 = readCounter(b.counter);
    auto rate = [](const Counter& c0, const Counter& c1, Session& s) {
        return Rate{(c1.swaps - c0.swaps) / ((c1.at - c0.at) / 1e9),
                    residentKiB(s.process->pid()) / 1024.0};
    };
    return {rate(a0, a1, a), rate(b0, b1, b)};
}

// Self cost in instructions of the program's own functions, and of the
// whole process, over `frames` frames under callgrind.
struct Work {
    double own = 0, all = 0;
};

Work callgrind(long frames)
{
    const std::string dir = makeTempDir();
    const std::string out = dir + "/callgrind.out";
    Process p({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
               buildDir() + "/bench_frame_work", std::to_string(frames)});
    const ProcessResult r = p.wait(600s);
    if (!r.exited || r.exitCode != 0) {
        std::fprintf(stderr, "bench: callgrind run failed:\n%s\n", p.err().c_str());
        std::exit(2);
    }
    Process annotate({"/usr/bin/callgrind_annotate", "--threshold=100", "--auto=no", out});
    annotate.wait(120s);
    Work w;
    std::istringstream in(annotate.out());
    std::string line;
    // The program's own functions are those from its own source tree,
    // linked into the frame loop from the same core library as the demo.
    // The report names files below the working folder relative to it.
    const std::string own = TARAVELLE_SOURCE_DIR "/src/";
    char cwd[PATH_MAX];
    const std::string here = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : "/";
    auto ownFunction = [&](const std::string& line) {
        const size_t start = line.find("%)  ");
        if (start == std::string::npos)
            return false;
        std::string file = line.substr(start + 4, line.find(':', start) - start - 4);
        if (file.empty() || file[0] != '/')
            file = here + file;
        return file.rfind(own, 0) == 0;
    };
    while (std::getline(in, line)) {
        std::string digits;
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == ','))
            ++i;
        while (i < line.size() && (isdigit(static_cast<unsigned char>(line[i])) || line[i] == ','))
            if (line[i++] != ',')
                digits += line[i - 1];
        if (digits.empty())
            continue;
        const double ir = std::atof(digits.c_str());
        if (line.find("PROGRAM TOTALS") != std::string::npos)
            w.all = ir;
        else if (ownFunction(line))
            w.own += ir;
    }
    removeTree(dir);
    std::fprintf(stderr, "callgrind %ld frames: own %.0f all %.0f\n", frames, w.own, w.all);
    return w;
}

std::pair<double, double> allocationsPerFrame(long frames)
{
    Process p({buildDir() + "/bench_frame_work", std::to_string(frames), "--allocations"});
    p.wait(120s);
    long own = -1, all = -1;
    std::istringstream in(p.err());
    std::string word;
    while (in >> word) {
        if (word == "allocations")
            in >> own >> all;
    }
    return {double(own) / frames, double(all) / frames};
}

std::string machine()
{
    std::string model = "unknown CPU";
    std::istringstream in(readFile("/proc/cpuinfo"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--work") {
        const Work small = callgrind(100), large = callgrind(300);
        std::printf("instructions per frame: own %.0f, whole process %.0f\n",
                    (large.own - small.own) / 200.0, (large.all - small.all) / 200.0);
        return 0;
    }
    // taravelle-bench [PAIRS] [--slowdown FRACTION]
    int pairsWanted = minPairs;
    double slowdown = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--slowdown" && i + 1 < argc)
            slowdown = std::atof(argv[++i]);
        else
            pairsWanted = std::max(minPairs, std::atoi(argv[i]));
    }
    if (slowdown > 0) {
        // Each frame of the demo made longer by `slowdown` of its own time.
        auto demo = start(demoProgram);
        std::this_thread::sleep_for(warmUp);
        const Counter c0 = readCounter(demo->counter);
        std::this_thread::sleep_for(measure);
        const Counter c1 = readCounter(demo->counter);
        const double frameNs = double(c1.at - c0.at) / double(c1.swaps - c0.swaps);
        demoSpinNs = static_cast<long long>(slowdown * frameNs);
        std::fprintf(stderr, "slowdown: %.0f ns a frame, %lld ns added to each\n", frameNs,
                     demoSpinNs);
    }

    // Per round: start-up latency of the demo and of the same-frames
    // baseline, each run alone, in alternating order; then frame rate and
    // memory of the demo beside each baseline, running at once on twin
    // servers.
    std::vector<double> demoFps, sameFps, clearFps, demoRss, sameRss;
    std::vector<double> fpsVsSameR, fpsVsClearR, rssVsSameR;
    std::vector<double> boxMs, answerMs, baseFrameMs, boxVsFrameR, answerVsFrameR;
    int round = 0;
    auto wantMore = [&] {
        const int pairs = round / 2;
        if (round % 2 || pairs < pairsWanted)
            return true;
        return pairs < maxPairs && spread(pairMeans(fpsVsSameR)) > wideSpread;
    };
    for (; wantMore(); ++round) {
        double box = 0, answer = 0, base = 0;
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == (round % 2 == 0)) {
                auto demo = start(demoProgram);
                box = demo->launchToBoxMs;
                answer = demo->answerToFrameMs;
            } else {
                base = start(sameFrames)->launchToFrameMs;
            }
        }
        boxMs.push_back(box);
        answerMs.push_back(answer);
        baseFrameMs.push_back(base);
        boxVsFrameR.push_back(box / base);
        answerVsFrameR.push_back(answer / base);

        for (Program baseline : {sameFrames, clearOnly}) {
            auto first = start(round % 2 ? baseline : demoProgram);
            auto second = start(round % 2 ? demoProgram : baseline);
            auto [r1, r2] = measureTogether(*first, *second);
            const Rate demo = round % 2 ? r2 : r1, other = round % 2 ? r1 : r2;
            if (baseline == sameFrames) {
                demoFps.push_back(demo.fps);
                sameFps.push_back(other.fps);
                demoRss.push_back(demo.rssMiB);
                sameRss.push_back(other.rssMiB);
                fpsVsSameR.push_back(demo.fps / other.fps);
                rssVsSameR.push_back(demo.rssMiB / other.rssMiB);
            } else {
                clearFps.push_back(other.fps);
                fpsVsClearR.push_back(demo.fps / other.fps);
            }
        }
        std::fprintf(stderr, "round %d: frame rate %.3f of same frames, %.3f of clear-only%s\n",
                     round + 1, fpsVsSameR.back(), fpsVsClearR.back(),
                     round % 2 ? " (demo started second)" : " (demo started first)");
    }
    const int rounds = round;
    const std::vector<double> samePairs = pairMeans(fpsVsSameR);
    const std::vector<double> clearPairs = pairMeans(fpsVsClearR);

    const Work small = callgrind(100), large = callgrind(300);
    const double ownIr = (large.own - small.own) / 200.0;
    const double allIr = (large.all - small.all) / 200.0;
    const auto [ownAllocs, allAllocs] = allocationsPerFrame(500);

    const double fpsVsClear = median(clearPairs), fpsVsSame = median(samePairs);
    const double rssVsSame = median(rssVsSameR);
    const double boxVsFrame = median(boxVsFrameR), answerVsFrame = median(answerVsFrameR);

    std::printf("taravelle bench: %d rounds in %d pairs, medians; %s%s\n\n", rounds, rounds / 2,
                machine().c_str(), slowdown > 0 ? "; the demo slowed on purpose" : "");
    std::printf("| figure | taravelle | baseline | ratio | limit |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| frames per second vs clear-only | %.0f | %.0f | %.3f | |\n", median(demoFps),
                median(clearFps), fpsVsClear);
    std::printf("| frames per second vs same frames | %.0f | %.0f | %.3f | >= %.2f |\n",
                median(demoFps), median(sameFps), fpsVsSame, frameRateLimit);
    std::printf("| resident memory (MiB) vs same frames | %.1f | %.1f | %.3f | <= 1.05 |\n",
                median(demoRss), median(sameRss), rssVsSame);
    std::printf("| launch to question box (ms) vs baseline launch to first frame | %.1f | %.1f | "
                "%.3f | |\n",
                median(boxMs), median(baseFrameMs), boxVsFrame);
    std::printf("| answer to first frame (ms) vs baseline launch to first frame | %.1f | %.1f | "
                "%.3f | |\n",
                median(answerMs), median(baseFrameMs), answerVsFrame);
    std::printf("| instructions per frame, own code vs whole process (callgrind) | %.0f | %.0f | "
                "%.4f | |\n",
                ownIr, allIr, ownIr / allIr);
    std::printf(
        "| heap allocations per frame, own code vs whole process | %.2f | %.2f | | own = 0 |\n",
        ownAllocs, allAllocs);

    const double pairSpread = spread(samePairs);
    std::printf("\nframe rate vs same frames, round by round: %.3f to %.3f (spread %.3f)\n",
                *std::min_element(fpsVsSameR.begin(), fpsVsSameR.end()),
                *std::max_element(fpsVsSameR.begin(), fpsVsSameR.end()), spread(fpsVsSameR));
    std::printf("frame rate vs same frames, pair by pair: %.3f to %.3f (spread %.3f, at most "
                "%.2f)\n",
                *std::min_element(samePairs.begin(), samePairs.end()),
                *std::max_element(samePairs.begin(), samePairs.end()), pairSpread, noisySpread);

    int failed = 0;
    if (pairSpread > noisySpread) {
        std::printf("\nFAILED: the pairs disagree by %.3f, more than %.2f: this machine is too "
                    "busy to measure, the figures above mean nothing; run the bench again on a "
                    "quiet machine\n",
                    pairSpread, noisySpread);
        ++failed;
    }
    if (fpsVsSame < frameRateLimit) {
        std::printf("\nFAILED: frame rate %.3f of the same-frames baseline, below %.2f\n",
                    fpsVsSame, frameRateLimit);
        ++failed;
    }
    if (rssVsSame > 1.05) {
        std::printf("\nFAILED: resident memory %.3f of the same-frames baseline, above 1.05\n",
                    rssVsSame);
        ++failed;
    }
    if (ownAllocs != 0) {
        std::printf("\nFAILED: the program's own code allocates %.2f times per frame\n", ownAllocs);
        ++failed;
    }
    if (!failed)
        std::printf("\nall limits met\n");
    return failed ? 1 : 0;
}
