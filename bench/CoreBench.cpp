// Benchmarks of the viewer core over the host's file I/O: the first page,
// the jumps to the end and the top, paging through a file both ways beside a
// plain read of the same file, single line moves, and the worst case of the
// backward search. Each states its figures as counters; none asserts.
//
// The core's state is global and the handler arguments are this program's
// own, as the command loop's are in the viewer: every benchmark starts the
// core afresh on its file, as the program's start-up would.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "BenchFiles.h"
#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Render.h"
#include "core/Utf8.h"
#include "core/Window.h"
#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostFiles.h"

namespace {

FileRecord ViewFile;
BlockData BlockBuffer;
uint16_t BufferPos;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Closes whatever is viewed and empties the core's state, then hands the
// program the one name as its command line.
void PrepareCore(const char* name) {
    if (ViewFile.IsOpen)
        CloseFile(ViewFile);
    ResetFileList();
    ResetWindow();
    static char word[256];
    std::snprintf(word, sizeof word, "%s", name);
    static char* words[] = {word, nullptr};
    HostDosSetArguments(1, words);
    CmdEnvStartUp();
}

// The start-up of the program on the file: it is opened, measured and its
// first page drawn.
void View(const char* name) {
    PrepareCore(name);
    StartUp(ViewFile, BlockBuffer, BufferPos);
}

// The file shown from the start of the block in its middle.
void ViewMiddle(const char* name) {
    View(name);
    Files.CurrentEntry->savedBlock = Window.LastBlock / 2;
    Files.CurrentEntry->savedPos = 1;
    Files.CurrentEntry->savedAtTop = false;
    RestoreView(ViewFile, BlockBuffer, BufferPos);
}

// Sums of the host's file counters over the measured commands.
struct FileWork {
    uint64_t Bytes = 0;
    uint64_t Reads = 0;
    uint64_t Positions = 0;

    void Add(const HostFileCounters& counts) {
        Bytes += counts.BytesRead;
        Reads += counts.Reads;
        Positions += counts.Positions;
    }

    // Per iteration, that is per measured command (or pass).
    void Report(benchmark::State& state) const {
        using benchmark::Counter;
        state.counters["bytes_read"] = Counter(double(Bytes), Counter::kAvgIterations);
        state.counters["reads"] = Counter(double(Reads), Counter::kAvgIterations);
        state.counters["seeks"] = Counter(double(Positions), Counter::kAvgIterations);
    }
};

void ZeroCounts() {
    HostFileCounts() = HostFileCounters{};
}

// Runs one handler and times it; its reading goes into work.
template <typename Step>
double Measure(Step step, FileWork& work) {
    ZeroCounts();
    Clock::time_point from = Clock::now();
    step();
    Clock::time_point to = Clock::now();
    work.Add(HostFileCounts());
    return Seconds(from, to);
}

#define HANDLER_ARGS ViewFile, BlockBuffer, BufferPos

// One command as the command loop runs it: the watch over long scans starts
// over, then the handler runs.
void RunCommand(void (*handler)(FileRecord&, BlockData&, uint16_t&)) {
    StartScanWatch();
    handler(HANDLER_ARGS);
}

// The plain loop the paging is compared with: the same file read in blocks
// of the same size, its line feeds counted.
double PlainLineCount(const char* name, uint64_t& lines) {
    Clock::time_point from = Clock::now();
    lines = 0;
    int fd = open(name, O_RDONLY);
    if (fd >= 0) {
        static char block[BlockSize];
        ssize_t got;
        while ((got = read(fd, block, sizeof block)) > 0)
            for (ssize_t i = 0; i < got; ++i)
                lines += block[i] == '\n';
        close(fd);
    }
    return Seconds(from, Clock::now());
}

void ReportThroughput(benchmark::State& state, uint64_t size, double viewerSeconds,
                      double plainSeconds) {
    double mib = double(size) * double(state.iterations()) / double(MiB);
    double viewer = mib / viewerSeconds;
    double plain = mib / plainSeconds;
    state.counters["MiB/s"] = viewer;
    state.counters["plain_MiB/s"] = plain;
    state.counters["ratio_to_plain"] = viewer / plain;
}

// The program's start-up on the file, up to its first page drawn.
void BM_FirstPage(benchmark::State& state, const char* name) {
    FileWork work;
    for (auto _ : state) {
        PrepareCore(name);
        state.SetIterationTime(Measure([] { StartUp(HANDLER_ARGS); }, work));
    }
    work.Report(state);
}
BENCHMARK_CAPTURE(BM_FirstPage, text_1g, Text1G)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Without a line end the first line runs to the end of the file, and the
// first page reads all of it.
BENCHMARK_CAPTURE(BM_FirstPage, noeol_100m, NoEol100M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// EndFile from the first page; BeginFile takes it back, unmeasured.
void BM_EndFile(benchmark::State& state, const char* name) {
    View(name);
    FileWork work;
    for (auto _ : state) {
        state.SetIterationTime(Measure([] { RunCommand(DoEndFile); }, work));
        RunCommand(DoBeginFile);
    }
    work.Report(state);
}
BENCHMARK_CAPTURE(BM_EndFile, text_1g, Text1G)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EndFile, sparse_64g, Sparse64G)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// The last line has no line end and fills the file after its 30 short lines:
// the backward search crosses it all, and drawing it crosses it again.
BENCHMARK_CAPTURE(BM_EndFile, longtail_100m, LongTail100M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first page and End of the UTF-8 text, read as the system reads it
// (each byte a character, bit 7 cleared) and as UTF-8 (-u): the same lines
// and the same end either way, since the text holds no 8Ah or 9Ah byte.
void BM_FirstPageRead(benchmark::State& state, const char* name, bool utf8) {
    Utf8Text = utf8;
    FileWork work;
    for (auto _ : state) {
        PrepareCore(name);
        state.SetIterationTime(Measure([] { StartUp(HANDLER_ARGS); }, work));
    }
    work.Report(state);
    Utf8Text = false;
}
BENCHMARK_CAPTURE(BM_FirstPageRead, utf8_1g_default, Utf8Text1G, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPageRead, utf8_1g_u, Utf8Text1G, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_EndFileRead(benchmark::State& state, const char* name, bool utf8) {
    Utf8Text = utf8;
    View(name);
    FileWork work;
    for (auto _ : state) {
        state.SetIterationTime(Measure([] { RunCommand(DoEndFile); }, work));
        RunCommand(DoBeginFile);
    }
    work.Report(state);
    Utf8Text = false;
}
BENCHMARK_CAPTURE(BM_EndFileRead, utf8_1g_default, Utf8Text1G, false)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EndFileRead, utf8_1g_u, Utf8Text1G, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// BeginFile from the last page; EndFile goes there, unmeasured.
void BM_BeginFile(benchmark::State& state, const char* name) {
    View(name);
    FileWork work;
    for (auto _ : state) {
        RunCommand(DoEndFile);
        state.SetIterationTime(Measure([] { RunCommand(DoBeginFile); }, work));
    }
    work.Report(state);
}
BENCHMARK_CAPTURE(BM_BeginFile, text_1g, Text1G)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BeginFile, sparse_64g, Sparse64G)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Whole passes over the file, one an iteration: forward from the first page
// to the last with NextScreen, or back from the last to the first with
// BackScreen. Beside it, a plain loop reads the same file in 8 KiB blocks.
void PagePass(benchmark::State& state, const char* name, bool forward) {
    View(name);
    uint64_t size = BenchFileSize(name);
    FileWork work;
    double viewerSeconds = 0, plainSeconds = 0;
    uint64_t pages = 0, lines = 0;
    for (auto _ : state) {
        if (forward ? !Page.AtTop : !Page.AtEnd)
            RunCommand(forward ? DoBeginFile : DoEndFile);
        double seconds = Measure(
            [&pages, forward] {
                while (forward ? !Page.AtEnd : !Page.AtTop) {
                    RunCommand(forward ? DoNextScreen : DoBackScreen);
                    ++pages;
                }
            },
            work);
        state.SetIterationTime(seconds);
        viewerSeconds += seconds;
        plainSeconds += PlainLineCount(name, lines);
        benchmark::DoNotOptimize(lines);
    }
    work.Report(state);
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    ReportThroughput(state, size, viewerSeconds, plainSeconds);
}

void BM_PageForward(benchmark::State& state, const char* name) {
    PagePass(state, name, true);
}
BENCHMARK_CAPTURE(BM_PageForward, text_100m, Text100M)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PageBack(benchmark::State& state, const char* name) {
    PagePass(state, name, false);
}
BENCHMARK_CAPTURE(BM_PageBack, text_100m, Text100M)->UseManualTime()->Unit(benchmark::kMillisecond);

// One NextLine a iteration, from the middle of the file; should the end come
// into view, the view goes back to the middle, unmeasured.
void BM_NextLine(benchmark::State& state, const char* name) {
    ViewMiddle(name);
    ZeroCounts();
    for (auto _ : state) {
        if (Page.AtEnd) {
            state.PauseTiming();
            ViewMiddle(name);
            state.ResumeTiming();
        }
        RunCommand(DoNextLine);
    }
    FileWork work;
    work.Add(HostFileCounts());
    work.Report(state);
}
BENCHMARK_CAPTURE(BM_NextLine, text_1g, Text1G)->Unit(benchmark::kNanosecond);

// One BackLine a iteration, from the middle of the file.
void BM_BackLine(benchmark::State& state, const char* name) {
    ViewMiddle(name);
    ZeroCounts();
    for (auto _ : state) {
        if (Page.AtTop) {
            state.PauseTiming();
            ViewMiddle(name);
            state.ResumeTiming();
        }
        RunCommand(DoBackLine);
    }
    FileWork work;
    work.Add(HostFileCounts());
    work.Report(state);
}
BENCHMARK_CAPTURE(BM_BackLine, text_1g, Text1G)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!PrepareBenchFiles())
        return 1;
    CmdEnvReset();
    DirectoryStartUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ViewFile.IsOpen)
        CloseFile(ViewFile);
    ResetFileList();
    return 0;
}
