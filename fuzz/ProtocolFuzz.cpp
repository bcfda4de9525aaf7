// Fuzz target of the protocol reader, LoadProtocol, through a real file: the
// input (after its mode byte, see FuzzKit.h) is the zlib stream before
// scrambling, or the serialised store before packing; the target packs and
// scrambles it with the protocol key as SaveProtocol does. A failed load
// leaves the store as it was; a load gives what the store's own loader gives
// for the inflated bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzKit.h"
#include "storage/Header.h"
#include "storage/Packer.h"
#include "storage/Protocol.h"

namespace {

std::string Serialise(const TMemFile& store) {
  std::string bytes;
  store.SaveToStream(bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string packed;
  if (data[0] % 2 == kPlainMode) {
    Require(Compress(content.data(), content.size(), packed), "a store compresses");
  } else {
    packed.assign(content);
  }
  // What the reader must get out of the file, worked out apart from it.
  std::string inflated;
  const bool inflates = Decompress(packed.data(), packed.size(), inflated);

  Scramble(packed.data(), packed.size(), ProtocolKey);
  const std::string path = WriteScratchFile("000-000.p", packed);

  TMemFile store;
  store.WriteString("Info", "Step", "11");
  const std::string before = Serialise(store);
  const bool loaded = LoadProtocol(store, path, ProtocolKey);
  if (!loaded) {
    Require(Serialise(store) == before, "a failed load leaves the store as it was");
    TMemFile direct;
    Require(!inflates || !direct.LoadFromStream(inflated),
            "a protocol fails only when it does not inflate or holds too much");
    return 0;
  }
  Require(inflates, "a loaded protocol inflates");
  TMemFile direct;
  Require(direct.LoadFromStream(inflated), "what the reader loaded loads");
  Require(Serialise(store) == Serialise(direct),
          "the reader gives the store of the inflated bytes");
  if (data[0] % 2 == kPlainMode) {
    TMemFile plain;
    plain.LoadFromStream(content);
    Require(Serialise(store) == Serialise(plain), "packing and reading keep the store");
  }
  return 0;
}
