/*
 * Does the window-free work of the opening form. It lists banks and protocols by file ending,
 * proposes numbers from "NNN-NNN" names, writes a new protocol's Info and bank header, and checks
 * a resumed protocol's identity. ChooseProtocol reads the protocols folder within a time bound,
 * weighs the station's pending copy against what the folder holds, and creates an empty protocol
 * when neither exists. RemoveEmptyProtocol removes that file again if the session cannot begin,
 * and StartSaves then sets up the save queue when copies are enabled.
 */
#include "Opening.h"

#include <cstdio>
#include <optional>

#include "delivery/Scoring.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/Cp1251.h"
#include "storage/FileIo.h"
#include "storage/Protocol.h"
#include "storage/ShareCall.h"

namespace {

// The names among files that end in ending, capitals aside.
std::vector<std::string> WithEnding(std::vector<std::string> files, const std::string& ending) {
  // The names are moved out of the by-value list. The strict size test skips a file named only
  // ".tst".
  std::vector<std::string> names;
  for (std::string& name : files)
    if (name.size() > ending.size() &&
        SameText(std::string_view(name).substr(name.size() - ending.size()), ending))
      names.push_back(std::move(name));
  return names;
}

// Characters first..first+2 of name as an integer, 0 when not a number.
int ThreeDigits(const std::string& name, std::size_t first) {
  // A name that is too short gives 0, the same as "000"; ThreeDigits("012-034", 4) gives 34.
  if (name.size() < first + 3) return 0;
  int value = 0;
  for (std::size_t i = first; i < first + 3; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

std::string Prefix(const TMaster& m) { return "Обнаружен одноимённый файл\n" + m.ProtFile + "\n"; }

}  // namespace

std::vector<std::string> ListTestFiles(const std::string& folder) {
  return WithEnding(ListRegularFiles(folder), ".tst");
}

std::string TestName(const std::string& file) { return file.substr(0, file.size() - 4); }

std::vector<std::string> ListProtocolNames(const std::string& folder) {
  return ProtocolNames(ListRegularFiles(folder));
}

std::vector<std::string> ProtocolNames(std::vector<std::string> files) {
  return WithEnding(std::move(files), ".p");
}

TProposal ProposeNumbers(const std::vector<std::string>& protocolNames) {
  int s = 1, m = 0;
  for (const std::string& file : protocolNames) {
    // With no dot, rfind gives npos and the whole name is kept.
    const std::string name = file.substr(0, file.rfind('.'));
    const int a = ThreeDigits(name, 0);
    const int b = ThreeDigits(name, 4);
    char expected[32];
    // Rebuilding the name from both numbers rejects any other form: "005-017" matches, while
    // "5-017" or "005-017x" does not.
    std::snprintf(expected, sizeof expected, "%.3d-%.3d", a, b);
    if (name != expected) continue;
    // A higher station counts only with a participant above 0. Trace "001-004", "003-000",
    // "002-009": m becomes 4, then "003-000" is skipped, then s = 2 and m = 9, so the result is
    // {2, 10}.
    if (a > s && b > 0) {
      s = a;
      m = 0;
    }
    if (a == s && b > m) m = b;
  }
  // After "003-999" the proposal is {3, 0}.
  return TProposal{s % 1000, (m + 1) % 1000};
}

void RecordNewSession(TMaster& master, TPlatform& platform) {
  TMemFile& s = master.Store;
  const TBank& b = master.Bank;
  // The store is cleared so that nothing from an earlier load remains.
  s.Clear();
  s.WriteInteger(sec::kInfo, key::kVersion, kProtocolVersion);
  s.WriteInteger(sec::kInfo, key::kWindows, platform.VersionWord());
  s.WriteInteger(sec::kInfo, key::kMemSize, platform.MemSize());
  s.WriteInteger(sec::kInfo, key::kInpMode, platform.InpModeLevel());
  s.WriteInteger(sec::kInfo, key::kDesktop, platform.DesktopLevel());
  s.WriteInteger(sec::kInfo, key::kTestDev, platform.DriveType(master.BankFile));
  s.WriteInteger(sec::kInfo, key::kProtDev, platform.DriveType(master.ProtFile));
  s.WriteInteger(sec::kInfo, key::kHost, master.Host);
  s.WriteInteger(sec::kInfo, key::kUser, master.User);
  // b refers to master.Bank, so the header written below already carries the FinScore just set.
  if (ConvertsToFinalScore(b.Comment)) master.Bank.FinScore = 1;
  WriteBankHeader(b, b.Counter, static_cast<std::int32_t>(b.Director.size()), s);
}

std::string CheckResumption(const TMaster& m) {
  const TMemFile& s = m.Store;
  // The checks run in order and the first mismatch wins. A missing key reads as 0 or empty and
  // matches only a bank value that is equally empty.
  if (s.ReadInteger(sec::kBank, key::kSubject, 0) != m.Bank.Subject)
    return Prefix(m) + "с другим кодом предмета.";
  if (s.ReadString(sec::kBank, key::kComment, "") != m.Bank.Comment)
    return Prefix(m) + "с другим комментарием к банку.";
  if (s.ReadInteger(sec::kInfo, key::kHost, 0) != m.Host)
    return Prefix(m) + "с другим пунктом тестирования.";
  if (s.ReadInteger(sec::kInfo, key::kUser, 0) != m.User)
    return Prefix(m) + "с другим номером участника.";
  return {};
}

std::string ResumeQuestion(const TMaster& m) {
  // The name is stored in CP1251 and converted for the message.
  return Prefix(m) + Cp1251ToUtf8(m.Store.ReadString(sec::kFormular, key::kFio, "")) + "\n" +
         "Продолжить сеанс тестирования?";
}

namespace {

struct TRead {
  bool Moved = false;
  TFound Found = TFound::kFailed;
  std::string Bytes;
};

// The station's copy of the protocol when the protocols folder lacks it.
std::optional<std::string> PendingCopy(const TMaster& m, const std::string& copy) {
  if (!m.Copies.Enabled()) return std::nullopt;
  std::string bytes;
  // The copy counts only while its pending marker exists on the local disk; the marker's bytes are
  // then overwritten by the copy's.
  if (m.LocalFiles->Read(PendingMarker(copy), bytes) != TFound::kFile) return std::nullopt;
  if (m.LocalFiles->Read(copy, bytes) != TFound::kFile) return std::nullopt;
  return bytes;
}

// Makes the new, empty protocol in the folder. A creation that comes back
// after the caller gave up leaves no empty file behind to bar the numbers.
std::optional<bool> CreateWithin(const TMaster& m, std::chrono::milliseconds bound) {
  // The lambdas hold their own shared_ptr and path, so they stay valid for a call that outlives
  // this function.
  return CallWithin<bool>(
      bound, [files = m.Files, path = m.ProtFile] { return files->Create(path); },
      [files = m.Files, path = m.ProtFile](bool created) {
        if (created) RemoveIfStillEmpty(*files, path);
      });
}

}  // namespace

TOpening ChooseProtocol(TMaster& m, std::chrono::milliseconds bound) {
  // The file name is used only to find the station's copy; the folder itself is read at ProtFile.
  const std::string name = ProtocolFileName(m.Host, m.User);
  const std::optional<std::string> copy = PendingCopy(m, m.Copies.CopyOf(name));
  const std::optional<TRead> there = CallWithin<TRead>(
      bound, [files = m.Files, path = m.ProtFile, identity = m.FolderIdentity] {
        TRead read;
        // A folder no longer on the file system it was on when the program
        // started (a share gone from under its mount point) is no answer.
        read.Moved = !identity.empty() && files->Identity(FolderOfPath(path)) != identity;
        if (!read.Moved) read.Found = files->Read(path, read.Bytes);
        return read;
      });
  const TOpening fromCopy{TOpeningKind::kResume, copy.value_or(std::string()), true};
  // A timeout or a moved folder falls back to the copy, or else gives kNoAnswer.
  if (!there || there->Moved) return copy ? fromCopy : TOpening{TOpeningKind::kNoAnswer, {}, false};
  switch (there->Found) {
    case TFound::kFile:
      // The copy wins whenever IsFurtherOn does not find the folder's bytes further on than it.
      if (copy && !IsFurtherOn(there->Bytes, *copy)) return fromCopy;
      return {TOpeningKind::kResume, there->Bytes, false};
    case TFound::kFailed:
      return copy ? fromCopy : TOpening{TOpeningKind::kCannotRead, {}, false};
    case TFound::kNone:
      break;
  }
  // The folder has no protocol: a pending copy is resumed; otherwise an empty protocol is created.
  if (copy) return fromCopy;
  const std::optional<bool> created = CreateWithin(m, bound);
  if (!created) return {TOpeningKind::kNoAnswer, {}, false};
  // A timeout during creation gives kNoAnswer, and a refused creation gives kCannotCreate.
  return {*created ? TOpeningKind::kNew : TOpeningKind::kCannotCreate, {}, false};
}

bool RemoveIfStillEmpty(TProtocolFiles& files, const std::string& path) {
  std::string bytes;
  // Because of the short-circuit, Remove runs only on a file that exists and is still empty, so a
  // file written meanwhile stays.
  return files.Read(path, bytes) == TFound::kFile && bytes.empty() && files.Remove(path);
}

void RemoveEmptyProtocol(const TMaster& m) {
  // The result is dropped, and the wait is bounded by ShareBound.
  CallWithin<bool>(m.ShareBound(), [files = m.Files, path = m.ProtFile] {
    return RemoveIfStillEmpty(*files, path);
  });
}

void StartSaves(TMaster& m) {
  // The reset comes first, so when copies are off or Prepare fails no earlier queue remains and
  // saves go straight to ProtFile.
  m.Saves.reset();
  if (!m.Copies.Enabled() || !m.Copies.Prepare(*m.LocalFiles)) return;
  m.Saves = std::make_unique<TSaveQueue>(m.LocalFiles, m.Files,
                                         m.Copies.CopyOf(ProtocolFileName(m.Host, m.User)),
                                         m.ProtFile, m.FolderIdentity);
}

std::string NoAnswerMessage(const std::string& folder) {
  return "Папка протоколов не отвечает:\n" + folder;
}

std::string KeptHereMessage(const std::string& copy) {
  return "Протокол сохранён на этом компьютере:\n" + copy +
         "\nВ папку протоколов он будет записан при следующем запуске программы.";
}
