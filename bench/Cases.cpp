/*
 * Builds the benchmark cases over BenchData. Each case pairs a storage operation with, where one
 * exists, a floor doing the same zlib or file work through the plain calls of Floors. AllCases
 * collects four groups in order: record store, packer, protocol file and bank; Cases keeps the
 * result for the program's life. Lambdas capture TBenchData by reference, which stays valid
 * because BenchData holds it in a static. Buffers reused between calls are held by shared_ptr, so
 * copies of a std::function share one buffer. Items and Bytes tell the runner how much work one
 * call does.
 */
#include "Cases.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchData.h"
#include "Floors.h"
#include "storage/Banker.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"

namespace {

using TSizes = std::vector<std::pair<std::string, double>>;

double Size(std::size_t bytes) { return static_cast<double>(bytes); }

// The floor of a save: compress2 at the default level (the stream parameters
// of Compress) into a buffer kept between calls; with a path, the result is
// then written to it and flushed to disk.
std::function<void()> CompressFloor(const std::string& in, const std::string& path = {}) {
  // The buffer is sized by compressBound once, outside the timed calls. in is held by reference
  // and must outlive the function.
  auto out = std::make_shared<std::vector<Bytef>>(compressBound(in.size()));
  return [&in, out, path] {
    const std::size_t size = RawCompress(in.data(), in.size(), *out);
    if (!path.empty()) WriteAndSync(path, out->data(), size);
  };
}

// The floor of a load: uncompress of in into a buffer kept between calls.
std::function<void()> UncompressFloor(const std::string& in, std::size_t size) {
  // out has the exact inflated size, which RawUncompress requires.
  auto out = std::make_shared<std::vector<Bytef>>(size);
  return [&in, out] { RawUncompress(in, *out); };
}

// Record store: one task's keys at a position that moves on every call, full
// passes over all positions, and the serialised form both ways.
std::vector<TCase> StoreCases(TBenchData& d) {
  // One full pass handles 24 keys for each of 300 records, 7200 keys.
  const auto all = kTaskKeys * static_cast<std::int64_t>(d.Records.size());
  const auto bytes = static_cast<std::int64_t>(d.Serialised.size());
  // Cycles through the records starting at index 1 and wrapping to 0. Each case copies next, so
  // WriteTask and ReadTask keep separate positions.
  auto next = [&d, i = std::size_t{0}]() mutable -> const TTaskRecord& {
    i = (i + 1) % d.Records.size();
    return d.Records[i];
  };
  return {
      {.Name = "WriteTask",
       .Ours = [&d, next]() mutable { WriteTaskKeys(d.Protocol, next()); },
       .Items = kTaskKeys},
      {.Name = "ReadTask",
       .Ours = [&d, next]() mutable { benchmark::DoNotOptimize(ReadTaskKeys(d.Protocol, next())); },
       .Items = kTaskKeys},
      {.Name = "WriteAllTasks",
       .Ours =
           [&d] {
             for (const TTaskRecord& r : d.Records) WriteTaskKeys(d.Protocol, r);
           },
       .Items = all},
      {.Name = "ReadAllTasks",
       .Ours =
           [&d] {
             std::int64_t sum = 0;
             for (const TTaskRecord& r : d.Records) sum += ReadTaskKeys(d.Protocol, r);
             benchmark::DoNotOptimize(sum);
           },
       .Items = all},
      {.Name = "SaveToStream",
       .Ours =
           [&d] {
             std::string out;
             d.Protocol.SaveToStream(out);
             benchmark::DoNotOptimize(out.data());
           },
       .Bytes = bytes},
      {.Name = "LoadFromStream",
       .Ours =
           [&d] {
             // A fresh store for each call, so every load starts empty.
             TMemFile store;
             store.LoadFromStream(d.Serialised);
             benchmark::DoNotOptimize(&store);
           },
       .Bytes = bytes},
  };
}

TSizes ProtocolSizes(const TBenchData& d) {
  return {{"raw", Size(d.Serialised.size())}, {"packed", Size(d.Packed.size())}};
}

// The protocol's bytes through Compress and Decompress, in memory.
std::vector<TCase> PackerCases(TBenchData& d) {
  const auto bytes = static_cast<std::int64_t>(d.Serialised.size());
  return {
      {.Name = "Compress",
       .Ours =
           [&d] {
             std::string out;
             // Check stops the program with status 3 when Compress fails, so a broken run reports
             // no time.
             Check(Compress(d.Serialised.data(), d.Serialised.size(), out), "Compress");
           },
       .Floor = CompressFloor(d.Serialised),
       .Bytes = bytes,
       .Sizes = ProtocolSizes(d)},
      {.Name = "Decompress",
       .Ours =
           [&d] {
             std::string out;
             Check(Decompress(d.Packed.data(), d.Packed.size(), out), "Decompress");
           },
       .Floor = UncompressFloor(d.Packed, d.Serialised.size()),
       .Bytes = bytes,
       .Sizes = ProtocolSizes(d)},
  };
}

// The protocol file: a save with its flush to disk, and a load.
std::vector<TCase> ProtocolCases(TBenchData& d) {
  const auto bytes = static_cast<std::int64_t>(d.Serialised.size());
  return {
      {.Name = "SaveProtocol",
       .Ours = [&d] { Check(SaveProtocol(d.Protocol, d.ProtocolPath, ProtocolKey), "save"); },
       .Floor = CompressFloor(d.Serialised, d.Folder.File("floor.p")),
       .Bytes = bytes,
       .Sizes = ProtocolSizes(d)},
      {.Name = "LoadProtocol",
       .Ours =
           [&d] {
             TMemFile store;
             Check(LoadProtocol(store, d.ProtocolPath, ProtocolKey), "LoadProtocol");
           },
       .Floor = UncompressFloor(d.Packed, d.Serialised.size()),
       .Bytes = bytes,
       .Sizes = ProtocolSizes(d)},
  };
}

// The bank: a whole load, and one variant's full-page picture.
std::vector<TCase> BankCases(TBenchData& d) {
  // Buffers are sized once to the inflated header, the inflated page and the compressed page. The
  // bank file is opened once for the floor, and TFd closes it when the last copy of the function
  // goes.
  auto header = std::make_shared<std::vector<Bytef>>(d.HeaderBytes);
  auto page = std::make_shared<std::vector<Bytef>>(d.PageBytes);
  auto block = std::make_shared<std::string>(d.PageBlock.size(), '\0');
  auto fd = std::make_shared<TFd>(::open(d.BankPath.c_str(), O_RDONLY | O_CLOEXEC));
  return {
      {.Name = "BankLoad",
       .Ours =
           [&d] {
             TBank bank;
             Check(bank.Load(d.BankPath, kBankKey) && bank.Counter == kBankTasks, "TBank::Load");
           },
       .Floor =
           [&d, header] {
             // The floor inflates the already unscrambled header and parses it, with no file read.
             RawUncompress(d.HeaderBlock, *header);
             TMemFile store;
             store.LoadFromStream(
                 std::string_view(reinterpret_cast<const char*>(header->data()), header->size()));
             benchmark::DoNotOptimize(&store);
           },
       .Items = kBankTasks * kBankVariants,
       .Bytes = static_cast<std::int64_t>(d.HeaderBytes),
       .Sizes = {{"block", Size(d.HeaderBlock.size())}, {"header", Size(d.HeaderBytes)}}},
      {.Name = "ReadPicture",
       .Ours =
           [&d] {
             const TBank bank;
             // A copy of the page variant, so d.Page keeps its location between calls.
             TQues q = d.Page;
             std::string bitmap;
             Check(bank.ReadPicture(d.BankPath, q) &&
                       Decompress(q.Picture.data(), q.Picture.size(), bitmap),
                   "ReadPicture");
           },
       .Floor =
           [&d, page, block, fd] {
             // pread reads at PageOffset with no seek, so calls share no file position; a short
             // read fails the check.
             Check(::pread(fd->Get(), block->data(), block->size(), d.PageOffset) ==
                       static_cast<ssize_t>(block->size()),
                   "pread");
             RawUncompress(*block, *page);
           },
       .Bytes = static_cast<std::int64_t>(d.PageBytes),
       .Sizes = {{"block", Size(d.PageBlock.size())}, {"bitmap", Size(d.PageBytes)}}},
  };
}

std::vector<TCase> AllCases() {
  TBenchData& d = BenchData();
  std::vector<TCase> all;
  // The order of the groups here is the order of the cases.
  for (auto part : {StoreCases, PackerCases, ProtocolCases, BankCases})
    for (TCase& c : part(d)) all.push_back(std::move(c));
  return all;
}

}  // namespace

const std::vector<TCase>& Cases() {
  // Built on the first call and kept; BenchData is built at the same moment.
  static const std::vector<TCase> cases = AllCases();
  return cases;
}
