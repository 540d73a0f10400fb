// The pooling on several threads (see parallel_pool.h).
//
// The files are taken in the order of the list from one counter, so when a
// file fails, every file before it has been taken by some thread, and each
// taken file is read to its end (or to its own failure): the failure kept
// at the end is the one of the first failing file of the list.  A thread
// stops taking files beyond the first failure known so far.
#include "pooltool/parallel_pool.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A thread is started for every this many files at most: a thread's pool of
// 50 variables takes about a megabyte to set up, the time of a few files.
constexpr size_t FilesPerThread = 32;

struct PoolFree {
  void operator()(bimix_pool* pool) const { bimix_pool_free(pool); }
};
using Pool = std::unique_ptr<bimix_pool, PoolFree>;

struct Finding {
  size_t File;
  uint64_t Order;  // within the file
  KeptFinding Kept;
};

// What all threads share: the next file, the first failure known.
struct Shared {
  Shared(const std::vector<std::string>& files, ParallelPooling& pooling)
      : Files(files), Pooling(pooling), FirstFailure(files.size()) {}
  const std::vector<std::string>& Files;
  ParallelPooling& Pooling;
  std::atomic<size_t> Next{0};
  std::atomic<size_t> FirstFailure;
  std::mutex Lock;  // guards Failures
  std::vector<std::pair<size_t, bimix_error>> Failures;
};

// One thread's pool and the findings of its files.
struct Worker {
  Shared* All = nullptr;
  Pool Own;
  size_t File = 0;
  uint64_t Order = 0;
  std::vector<Finding> Findings;
};

void Note(void* context, const bimix_finding* finding) {
  Worker& worker = *static_cast<Worker*>(context);
  char text[8192];
  const size_t length = bimix_finding_text(finding, text, sizeof text);
  std::string message(text, length < sizeof text ? length : sizeof text - 1);
  worker.Findings.push_back(Finding{worker.File, worker.Order++, KeptFinding{finding->severity, std::move(message)}});
}

int Interrupted(void* context) {
  const Worker& worker = *static_cast<const Worker*>(context);
  const ParallelPooling& pooling = worker.All->Pooling;
  return pooling.Interrupted != nullptr && pooling.Interrupted(nullptr) != 0;
}

bool StartWorker(Worker& worker, Shared& all, int n) {
  worker.All = &all;
  worker.Own.reset(bimix_pool_new(n));
  if (!worker.Own) return false;
  const bimix_hooks hooks{Interrupted, Note, &worker};
  bimix_pool_set_hooks(worker.Own.get(), &hooks);
  bimix_pool_set_check(worker.Own.get(), all.Pooling.Check);
  return true;
}

void Fail(Shared& all, size_t file, const bimix_error& error) {
  {
    const std::lock_guard<std::mutex> held(all.Lock);
    all.Failures.emplace_back(file, error);
  }
  size_t known = all.FirstFailure.load();
  while (file < known && !all.FirstFailure.compare_exchange_weak(known, file)) {
  }
}

// Adds the file at index to the worker's pool; false on failure.
bool AddFile(Worker& worker, size_t index) {
  Shared& all = *worker.All;
  worker.File = index;
  worker.Order = 0;
  bimix_error error;
  if (all.Pooling.Interrupted != nullptr && all.Pooling.Interrupted(nullptr) != 0) {
    memset(&error, 0, sizeof error);
    error.kind = BIMIX_INTERRUPTED;
    error.operation = BIMIX_OP_OPEN;
    Fail(all, index, error);
    return false;
  }
  if (bimix_pool_add_path(worker.Own.get(), all.Files[index].c_str(), &error) == BIMIX_OK) return true;
  error.sample = index + 1;
  Fail(all, index, error);
  return false;
}

void Work(Worker& worker) {
  Shared& all = *worker.All;
  for (;;) {
    const size_t index = all.Next.fetch_add(1);
    if (index >= all.Files.size() || index > all.FirstFailure.load()) return;
    if (!AddFile(worker, index)) return;
  }
}

}  // namespace

void PoolInParallel(const std::vector<std::string>& files, ParallelPooling& pooling) {
  Shared all(files, pooling);
  std::vector<std::unique_ptr<Worker>> workers;
  auto NewWorker = [&](int n) -> Worker* {
    workers.emplace_back(new Worker);
    if (!StartWorker(*workers.back(), all, n)) {
      bimix_error error;
      memset(&error, 0, sizeof error);
      error.kind = BIMIX_NO_MEMORY;
      Fail(all, 0, error);
      return nullptr;
    }
    return workers.back().get();
  };
  // The first file alone when it gives n; then every thread knows it.
  int n = pooling.Variables;
  if (n < 0) {
    Worker* first = NewWorker(BIMIX_INFER);
    if (first != nullptr && AddFile(*first, all.Next.fetch_add(1))) n = bimix_pool_variables(first->Own.get());
  }
  if (all.FirstFailure.load() == files.size()) {
    const size_t left = files.size() - all.Next.load();
    const size_t threads = std::max<size_t>(1, std::min<size_t>(size_t(pooling.Jobs), left / FilesPerThread));
    std::vector<Worker*> started;
    for (size_t t = 0; t < threads; ++t) {
      Worker* worker = NewWorker(n);
      if (worker == nullptr) break;
      started.push_back(worker);
    }
    if (started.size() == threads) {
      std::vector<std::thread> running;
      for (size_t t = 1; t < threads; ++t) running.emplace_back(Work, std::ref(*started[t]));
      Work(*started[0]);
      for (std::thread& thread : running) thread.join();
    }
  }

  // The findings in the order of the files, up to the first failing one.
  const size_t failure = all.FirstFailure.load();
  std::vector<Finding> findings;
  for (const std::unique_ptr<Worker>& worker : workers)
    for (Finding& finding : worker->Findings)
      if (finding.File <= failure) findings.push_back(std::move(finding));
  std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.File != b.File ? a.File < b.File : a.Order < b.Order;
  });
  for (Finding& finding : findings) pooling.Findings.push_back(std::move(finding.Kept));
  if (failure < files.size()) {
    pooling.Failed = true;
    for (const auto& kept : all.Failures)
      if (kept.first == failure) pooling.Error = kept.second;
    return;
  }
  // Every pool merged into the first.
  Pool merged = std::move(workers.front()->Own);
  for (size_t k = 1; k < workers.size(); ++k) {
    bimix_error error;
    if (bimix_pool_merge(merged.get(), workers[k]->Own.get(), &error) != BIMIX_OK) {
      pooling.Failed = true;
      pooling.Error = error;
      return;
    }
  }
  pooling.Pool = merged.release();
}
