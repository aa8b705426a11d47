// Run-time switches of the fast pixel engines and the small shared worker
// pool that splits one operation's rows over the machine's cores. The plain
// scalar engines stay the reference: every fast path gives the same bytes and
// can be switched off, so tests can compare the two.
#pragma once

#include <cstdint>
#include <functional>

// Whether the fast engines are used. The default comes from the environment
// (QRCL_REFERENCE=1 selects the reference engines); the setter overrides it
// for the whole process.
bool FastPathsEnabled();
void SetFastPathsEnabled(bool Enabled);

// Instruction sets the fast engines may use: 0 portable C++ only, 1 AVX2
// where the processor has it. The default is 1 unless QRCL_SIMD=0; the
// processor is asked at run time in either case.
int32_t SimdLevel();
void SetSimdLevel(int32_t Level);
// True when the AVX2 kernels run: asked for and supported by the processor.
bool UseAvx2();

// How many operations a fast engine has carried out in this process (tests
// use it to make sure a comparison did not run the reference twice).
int64_t FastEngineRuns();
void CountFastEngineRun();

// The cores this process may run on (its CPU affinity, at least 1).
int32_t UsableCores();

// Threads one operation may use: QRCL_THREADS when it is a positive number,
// else every core. SetProcessingThreads(n) with n >= 1 overrides it; 0 goes
// back to the environment's value.
int32_t ProcessingThreads();
// Reads a thread count as QRCL_THREADS gives it: a whole number of at least
// 1 in decimal (blanks before it and a "+" allowed), more than 256 taken as
// 256. False, `count` untouched, for anything else (a letter, a fraction,
// 0, a negative number, a number past the range of a long).
bool ReadThreadCount(const char* text, int32_t& count);
void SetProcessingThreads(int32_t Count);
// Caps the threads of the operations the calling thread starts (0: no cap),
// for a caller that runs several operations side by side on threads of its
// own, so that their row bands do not crowd out each other's work.
void SetThreadBandLimit(int32_t Count);

// Threads a ParallelBands call made now from the calling thread may use at
// most: 1 inside a band, else the band limit or ProcessingThreads().
int32_t BandThreads();

// Runs work(band) for every band 0 .. bandCount - 1 on the pool's workers and
// the calling thread. done(band), when set, is called on the calling thread
// for each band in ascending order, as soon as that band and all before it
// have finished, so that progress events keep their order and their thread.
// The first exception thrown by a work call is raised again on the calling
// thread after every started band has finished (later bands are skipped); an
// exception from done() ends the run the same way. Work called from inside a
// band, or while another thread runs an operation on the pool, runs on the
// calling thread alone.
void ParallelBands(int32_t bandCount, const std::function<void(int32_t band)>& work,
                   const std::function<void(int32_t band)>& done = {});
