// bimix-summarize's reading in pieces (see parallel_read.h).
#include "summarize/parallel_read.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr size_t PieceBytes = size_t(1) << 20;

// A piece on its way: summarised by a worker, then accounted here.
struct Job {
  bimix_table_piece* Piece;
  bool Done = false;
};

// The pieces between this thread and the workers.
struct Pipeline {
  std::mutex Lock;
  std::condition_variable Work;      // a piece to summarise, or the end
  std::condition_variable Finished;  // a piece summarised, or room in the queue
  std::deque<Job*> Waiting;          // not yet taken by a worker
  bool Ending = false;
  size_t MostWaiting = 0;
};

void RunWorker(Pipeline& line, bimix_table* part) {
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> hold(line.Lock);
      line.Work.wait(hold, [&] { return line.Ending || !line.Waiting.empty(); });
      if (line.Waiting.empty()) return;
      job = line.Waiting.front();
      line.Waiting.pop_front();
    }
    line.Finished.notify_all();
    // Its failure is kept with the piece, for its accounting.
    bimix_table_add_piece(part, job->Piece, nullptr);
    {
      std::lock_guard<std::mutex> hold(line.Lock);
      job->Done = true;
    }
    line.Finished.notify_all();
  }
}

// The workers, started once the first file has fixed the variables.
struct Workers {
  Pipeline Line;
  std::vector<bimix_table*> Parts;
  std::vector<std::thread> Threads;
  std::deque<std::unique_ptr<Job>> InFlight;  // in the order of the files

  ~Workers() {
    Stop();
    for (bimix_table* part : Parts) bimix_table_free(part);
  }

  int Start(bimix_table* table, int jobs, bimix_error* error) {
    Line.MostWaiting = size_t(jobs) * 2;
    for (int k = 0; k < jobs; ++k) {
      bimix_table* part = bimix_table_part(table, error);
      if (part == nullptr) return error != nullptr ? error->kind : BIMIX_NO_MEMORY;
      Parts.push_back(part);
    }
    for (bimix_table* part : Parts) Threads.emplace_back(RunWorker, std::ref(Line), part);
    return BIMIX_OK;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> hold(Line.Lock);
      Line.Ending = true;
      // What no worker took is not summarised.
      Line.Waiting.clear();
    }
    Line.Work.notify_all();
    for (std::thread& thread : Threads) thread.join();
    Threads.clear();
    for (const std::unique_ptr<Job>& job : InFlight) bimix_table_piece_free(job->Piece);
    InFlight.clear();
  }

  // Hands a piece to the workers, once the queue has room.
  void Give(bimix_table_piece* piece) {
    InFlight.emplace_back(new Job{piece});
    Job* job = InFlight.back().get();
    {
      std::unique_lock<std::mutex> hold(Line.Lock);
      Line.Finished.wait(hold, [&] { return Line.Waiting.size() < Line.MostWaiting; });
      Line.Waiting.push_back(job);
    }
    Line.Work.notify_one();
  }

  // Accounts the pieces at the front that are summarised (all of them, when
  // `all`, waiting for each); the first failure stops.
  int Account(bimix_table* table, bool all, bimix_error* error) {
    while (!InFlight.empty()) {
      Job* job = InFlight.front().get();
      {
        std::unique_lock<std::mutex> hold(Line.Lock);
        if (all) Line.Finished.wait(hold, [&] { return job->Done; });
        if (!job->Done) return BIMIX_OK;
      }
      const int kind = bimix_table_account(table, job->Piece, error);
      bimix_table_piece_free(job->Piece);
      InFlight.pop_front();
      if (kind != BIMIX_OK) return kind;
    }
    return BIMIX_OK;
  }
};

// One thread: each piece summarised into the table itself and accounted.
int ReadAlone(bimix_table* table, const std::vector<std::string>& files, const bimix_hooks* hooks,
              const ReadProgress& progress, bimix_error* error) {
  for (const std::string& file : files) {
    int kind = bimix_table_open_path(table, file.c_str(), hooks, error);
    if (kind != BIMIX_OK) return kind;
    for (;;) {
      bimix_table_piece* piece = bimix_table_next_piece(table, PieceBytes, error);
      if (piece == nullptr) {
        if (error != nullptr && error->kind != BIMIX_OK) return error->kind;
        break;
      }
      bimix_table_add_piece(table, piece, nullptr);
      kind = bimix_table_account(table, piece, error);
      bimix_table_piece_free(piece);
      if (kind != BIMIX_OK) return kind;
      progress.Show(progress.Context, bimix_table_bytes_read(table));
    }
  }
  return BIMIX_OK;
}

}  // namespace

int ReadTableFiles(bimix_table* table, const std::vector<std::string>& files, int jobs, const bimix_hooks* hooks,
                   const ReadProgress& progress, bimix_error* error) {
  if (jobs <= 1) return ReadAlone(table, files, hooks, progress, error);
  Workers workers;
  for (const std::string& file : files) {
    int kind = bimix_table_open_path(table, file.c_str(), hooks, error);
    // A file's failure comes after every piece before it.
    if (kind != BIMIX_OK) {
      bimix_error later = error != nullptr ? *error : bimix_error{};
      const int earlier = workers.Account(table, true, error);
      if (earlier != BIMIX_OK) return earlier;
      if (error != nullptr) *error = later;
      return kind;
    }
    if (workers.Parts.empty()) {
      kind = workers.Start(table, jobs, error);
      if (kind != BIMIX_OK) return kind;
    }
    for (;;) {
      bimix_error read{};
      bimix_table_piece* piece = bimix_table_next_piece(table, PieceBytes, &read);
      if (piece == nullptr) {
        if (read.kind == BIMIX_OK) break;
        const int earlier = workers.Account(table, true, error);
        if (earlier != BIMIX_OK) return earlier;
        if (error != nullptr) *error = read;
        return read.kind;
      }
      workers.Give(piece);
      kind = workers.Account(table, false, error);
      if (kind != BIMIX_OK) return kind;
      progress.Show(progress.Context, bimix_table_bytes_read(table));
    }
  }
  int kind = workers.Account(table, true, error);
  if (kind != BIMIX_OK) return kind;
  workers.Stop();
  for (bimix_table* part : workers.Parts) {
    kind = bimix_table_merge(table, part, error);
    if (kind != BIMIX_OK) return kind;
  }
  return BIMIX_OK;
}
