#include "Audit.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>

#include "ProtCommands.h"
#include "TextOut.h"
#include "ToolError.h"
#include "base/Clock.h"
#include "delivery/Position.h"
#include "delivery/Scoring.h"
#include "delivery/SessionRecord.h"
#include "storage/BankWriter.h"
#include "storage/Catalogue.h"
#include "storage/FsPath.h"
#include "storage/Protocol.h"

namespace {

using TSec = TMemFile::TSection;

constexpr char kAbsent[] = "нет";

// The values of one section, each key's from its first line: looked up in
// the section, or, for a task position's section, read in one pass over its
// lines, which the test window writes in the order of kPositionKeys.
class TValues {
 public:
  TValues(const TSec* s) : section_(s) {}  // NOLINT: a section reads as its values

  static TValues OfPosition(const TSec* s) {
    TValues v(s);
    v.scanned_ = true;
    if (s == nullptr) return v;
    std::size_t guess = 0;
    for (const std::string& line : s->Lines)
      for (std::size_t tries = 0; tries < kPositionKeys.size(); ++tries) {
        const std::size_t i = (guess + tries) % kPositionKeys.size();
        std::string_view value;
        if (!Spelt(line, kPositionKeys[i], value) &&
            !TMemFile::LineValue(line, kPositionKeys[i], value))
          continue;
        if (!v.found_[i]) v.values_[i] = value;
        v.found_[i] = true;
        guess = i + 1;
        break;
      }
    return v;
  }

  bool Find(std::string_view key, std::string_view& value) const {
    if (section_ == nullptr) return false;
    if (scanned_)
      for (std::size_t i = 0; i < kPositionKeys.size(); ++i)
        if (key.data() == kPositionKeys[i]) {
          value = values_[i];
          return found_[i];
        }
    return TMemFile::FindValue(*section_, key, value);
  }

 private:
  // The line's value when its key is spelt exactly as key: the spelling the
  // program writes, tried before the comparison that ignores case.
  static bool Spelt(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.size() <= key.size() || line[key.size()] != '=' ||
        line.compare(0, key.size(), key) != 0)
      return false;
    value = line.substr(key.size() + 1);
    return true;
  }

  const TSec* section_;
  bool scanned_ = false;
  std::array<std::string_view, kPositionKeys.size()> values_{};
  std::array<bool, kPositionKeys.size()> found_{};
};

// Collects the disagreements of one protocol.
class TCheck {
 public:
  explicit TCheck(TAudit& out) : out_(out) {}

  void Add(std::string where, std::string key, std::string stated, std::string recomputed) {
    if (out_.Disagreements.size() < kListedDisagreements)
      out_.Disagreements.push_back(
          {std::move(where), std::move(key), std::move(stated), std::move(recomputed)});
    else
      ++out_.Unlisted;
  }

  // The key holds the integer want.
  void Int(const std::string& where, const TValues& s, std::string_view key, std::int32_t want) {
    std::string_view v;
    std::int32_t got = 0;
    // The window writes plain decimals: most values are the very text.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, want).ptr;
    if (s.Find(key, v) && v == std::string_view(digits, static_cast<std::size_t>(end - digits)))
      return;
    if (!s.Find(key, v))
      Add(where, std::string(key), kAbsent, std::to_string(want));
    else if (!TryParseInteger(v, got) || got != want)
      Add(where, std::string(key), EscapeText(v), std::to_string(want));
  }

  // The key holds want, a copy of the bank's header: as an integer when it
  // is one, as the same text otherwise.
  void Copy(const std::string& where, const TValues& s, std::string_view key,
            std::string_view want) {
    std::int32_t n = 0;
    if (TryParseInteger(want, n))
      Int(where, s, key, n);
    else
      Text(where, s, key, want);
  }

  // The key holds the text want (Windows-1251) exactly.
  void Text(const std::string& where, const TValues& s, std::string_view key,
            std::string_view want) {
    std::string_view v;
    if (!s.Find(key, v))
      Add(where, std::string(key), kAbsent, Shown(want));
    else if (v != want)
      Add(where, std::string(key), Shown(v), Shown(want));
  }

  // A visit counter: a whole number of at least 1.
  void Visited(const std::string& where, const TValues& s) {
    std::string_view v;
    std::int32_t got = 0;
    if (!s.Find(key::kAccess, v))
      Add(where, key::kAccess, kAbsent, "1 и больше");
    else if (!TryParseInteger(v, got) || got < 1)
      Add(where, key::kAccess, EscapeText(v), "1 и больше");
  }

  // A time stamp that is no earlier than after (when after is not empty);
  // returns the stamp, or after when it is absent or unsound, and its
  // seconds (LocalSeconds) in at when it is sound and in order. The stamps
  // stay in the protocol's store, which outlives the check.
  std::string_view Stamp(const std::string& where, const TValues& s, std::string_view key,
                         std::string_view after, std::int64_t* at = nullptr) {
    std::string_view v;
    if (!s.Find(key, v)) {
      Add(where, std::string(key), kAbsent, "отметка времени");
      return after;
    }
    TLocalTime read;
    if (!ParseTimeStamp(v, read)) {
      Add(where, std::string(key), EscapeText(v), "отметка времени");
      return after;
    }
    if (after > v) {
      Add(where, std::string(key), EscapeText(v), "не раньше " + std::string(after));
      return after;
    }
    if (at != nullptr) *at = LocalSeconds(read);
    return v;
  }

 private:
  static std::string Shown(std::string_view cp1251) { return "\"" + EscapeText(cp1251) + "\""; }
  TAudit& out_;
};

std::string StepName(std::int32_t code) { return StepSection(code); }

// Station and participant of a name "SSS-PPP.p"; 0 when it is not one.
void NameNumbers(const std::string& name, std::int32_t& host, std::int32_t& user) {
  host = user = 0;
  int h = 0, u = 0;
  char tail[3] = {};
  if (name.size() == 9 && std::sscanf(name.c_str(), "%3d-%3d.%1s", &h, &u, tail) == 3 &&
      (tail[0] == 'p' || tail[0] == 'P')) {
    host = h;
    user = u;
  }
}

// The position number of a section "Clip_NNN", -1 for any other section.
std::int32_t ClipNumber(const std::string& section) {
  std::int32_t n = -1;
  if (section.size() > 5 &&
      (section.compare(0, 5, "Clip_") == 0 || section.compare(0, 5, "CLIP_") == 0))
    if (!TryParseInteger(std::string_view(section).substr(5), n) || n < 0) n = -1;
  return n;
}

std::int32_t ReadNumber(const TValues& s, std::string_view key, std::int32_t def) {
  std::string_view v;
  std::int32_t n = def;
  if (!s.Find(key, v) || !TryParseInteger(v, n)) return def;
  return n;
}

// The bank's keys copied into a position's section when its variant is shown.
void CheckShown(TCheck& c, const std::string& where, const TValues& s, const TShownTask& shown) {
  for (const TShownKey& k : kShownKeys)
    if (k.Number != nullptr)
      c.Int(where, s, k.Key, k.Number(shown));
    else
      c.Text(where, s, k.Key, shown.Variant->Answer);
}

void CheckScore(TCheck& c, const std::string& where, const TValues& s, const TScore& score) {
  for (const TScoreKey& k : kScoreKeys) c.Int(where, s, k.Key, score.*k.Figure);
}

}  // namespace

TAuditor::TAuditor(const TBank& bank) : bank_(bank) {
  // What a new protocol of this bank records: the bank's header values, with
  // the final score shown for school leavers' tests.
  TBank head;
  head.Subject = bank.Subject;
  head.Comment = bank.Comment;
  head.PassWord = bank.PassWord;
  head.Formular = bank.Formular;
  head.Question = bank.Question;
  head.Exchange = bank.Exchange;
  head.Progress = bank.Progress;
  head.MaxiTime = bank.MaxiTime;
  head.MiniTask = bank.MiniTask;
  head.StdError = bank.StdError;
  head.RawScore = bank.RawScore;
  head.FinScore = ConvertsToFinalScore(bank.Comment) ? 1 : bank.FinScore;
  WriteBankHeader(head, bank.Counter, static_cast<std::int32_t>(bank.Director.size()), header_);
  steps_ = SessionSteps(bank.Question);
}

namespace {

struct TKeyValue {
  std::string_view Key, Value;
};

TKeyValue SplitLine(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {line, {}};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

}  // namespace

namespace {

// The audit of one protocol, part by part, in the order of the session:
// the test, the identity, the step log, the test window's positions.
class TProtocolAudit {
 public:
  TProtocolAudit(const TBank& bank, const TMemFile& header, const std::vector<std::int32_t>& steps,
                 const TMemFile& store, TAudit& audit)
      : bank_(bank),
        header_(header),
        steps_(steps),
        store_(store),
        audit_(audit),
        c_(audit),
        info_(store.Section(sec::kInfo)) {}

  void Run(const std::string& name) {
    if (!SameTest()) return;
    Identity(name);
    Clock();
    Steps();
    if (!ClipInRange()) return;
    Positions();
    if (clip_ > bank_.Counter) {
      c_.Stamp(StepName(kStepTest), store_.Section(StepName(kStepTest)), key::kFinish, stamp_);
      c_.Stamp(StepName(kStepOver), store_.Section(StepName(kStepOver)), key::kFinish, stamp_);
    }
  }

 private:
  // "Bank" as the bank has it (another bank or subject ends the audit
  // there), then the copy of its test settings in "Test".
  bool SameTest() {
    for (const std::string& line : header_.Section(sec::kBank)->Lines) {
      const TKeyValue kv = SplitLine(line);
      c_.Copy(sec::kBank, store_.Section(sec::kBank), kv.Key, kv.Value);
      if (!audit_.Disagreements.empty()) {
        audit_.OtherTest = true;
        return false;
      }
    }
    for (const std::string& line : header_.Section(sec::kTest)->Lines) {
      const TKeyValue kv = SplitLine(line);
      c_.Copy(sec::kTest, store_.Section(sec::kTest), kv.Key, kv.Value);
    }
    return true;
  }

  // The file's name is the station and the participant.
  void Identity(const std::string& name) {
    std::int32_t host = 0, user = 0;
    NameNumbers(name, host, user);
    c_.Int(sec::kInfo, info_, key::kVersion, kProtocolVersion);
    c_.Int(sec::kInfo, info_, key::kHost, host);
    c_.Int(sec::kInfo, info_, key::kUser, user);
  }

  // "Info/Time", the milliseconds the session's clock counted, when it is
  // there: never negative, and with a time limit no more than the limit and
  // the last minute, in which the clock finds the time up and stops.
  void Clock() {
    std::string_view v;
    if (!TValues(info_).Find(key::kTime, v)) return;
    constexpr std::int64_t kMinute = 60000;
    const bool limited = bank_.MaxiTime > 0;
    const std::int64_t most =
        limited ? bank_.MaxiTime * kMinute + kMinute : std::numeric_limits<std::int32_t>::max();
    std::int32_t used = 0;
    if (!TryParseInteger(v, used) || used < 0 || used > most)
      c_.Add(sec::kInfo, key::kTime, EscapeText(v),
             limited ? "от 0 до " + std::to_string(most) : "0 и больше");
  }

  // The session's first opening, then each step in turn up to "Info/Step".
  void Steps() {
    const TSec* opened = store_.Section(StepName(kStepOver));
    c_.Visited(StepName(kStepOver), opened);
    stamp_ = c_.Stamp(StepName(kStepOver), opened, key::kLaunch, stamp_);
    step_ = ReadNumber(info_, key::kStep, 0);
    const auto at = std::find(steps_.begin(), steps_.end(), step_);
    if (at == steps_.end()) {
      std::string list;
      for (std::int32_t s : steps_) list += (list.empty() ? "" : ", ") + std::to_string(s);
      c_.Add(sec::kInfo, key::kStep, std::to_string(step_), "одно из " + list);
      return;
    }
    const auto reached = static_cast<std::size_t>(at - steps_.begin());
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      const std::string where = StepName(steps_[i]);
      const TSec* s = store_.Section(where);
      if (i > reached) {
        if (s != nullptr)
          c_.Add(where, "", "раздел есть", "раздела нет (шаг " + std::to_string(step_) + ")");
      } else if (s == nullptr) {
        c_.Add(where, "", "раздела нет", "раздел шага");
      } else {
        c_.Visited(where, s);
        stamp_ = c_.Stamp(where, s, key::kLaunch, stamp_);
        if (i < reached) c_.Stamp(where, s, key::kFinish, stamp_);
      }
    }
  }

  // "Info/Clip" within the test, and the sections of the positions entered
  // exactly; false when the session never reached the test window.
  bool ClipInRange() {
    const std::int32_t d = bank_.Counter;
    const bool inTest = step_ == kStepTest;
    clip_ = ReadNumber(info_, key::kClip, 0);
    if (clip_ < 0 || clip_ > d + 1 || (!inTest && clip_ != 0)) {
      c_.Add(sec::kInfo, key::kClip, std::to_string(clip_),
             inTest ? "от 0 до " + std::to_string(d + 1) : "0 (шаг " + std::to_string(step_) + ")");
      clip_ = std::clamp(clip_, 0, inTest ? d + 1 : 0);
    }
    last_ = inTest ? std::min(clip_, d) : -1;
    for (const TSec& s : store_.Sections())
      if (ClipNumber(s.Name) > last_)
        c_.Add(EscapeText(s.Name), "", "раздел есть",
               "раздела нет (Info/Clip " + std::to_string(clip_) + ")");
    if (!inTest) return false;
    const TSec* intro = store_.Section(ClipSection(0));
    if (intro == nullptr) {
      c_.Add(ClipSection(0), "", "раздела нет", "раздел страницы инструкции");
      return true;
    }
    c_.Visited(ClipSection(0), intro);
    stamp_ = c_.Stamp(ClipSection(0), intro, key::kLaunch, stamp_);
    if (clip_ > 0) c_.Stamp(ClipSection(0), intro, key::kFinish, stamp_);
    return true;
  }

  void Positions() {
    p_ = {bank_.Subject, ReadNumber(info_, key::kHost, 0), ReadNumber(info_, key::kUser, 0)};
    obtainable_ = ObtainableByPosition(bank_, p_);
    const std::vector<std::int32_t> order = ShownTasks(bank_, p_);
    audit_.Positions.reserve(static_cast<std::size_t>(std::max(last_, 0)));
    for (std::int32_t k = 1; k <= last_; ++k) Position(k, order[static_cast<std::size_t>(k - 1)]);
  }

  // Position k: the task and variant shown, the bank's keys copied, and,
  // once it was left with "Далее" (or evaluated before a failed save), the
  // figures of its recorded answer.
  void Position(std::int32_t k, std::int32_t taskNo) {
    const std::string where = ClipSection(k);
    const TSec* section = store_.Section(where);
    const TValues s = TValues::OfPosition(section);
    const TPositionBefore before = ReadPositionBefore(store_, k);
    const TShown shown = ShownAt(bank_, p_, k, taskNo, before);
    TPositionReview& r = audit_.Positions.emplace_back();
    r.Task = shown.Task;
    r.Ques = shown.Ques;
    r.Answered = k < clip_;
    if (shown.Ques < 1) return;  // the bank loader refuses tasks without variants
    const TTask& task = bank_.Tasks[static_cast<std::size_t>(shown.Task - 1)];
    if (section == nullptr) {
      c_.Add(where, "", "раздела нет",
             "задание " + std::to_string(shown.Task) + ", вариант " + std::to_string(shown.Ques));
      return;
    }
    c_.Visited(where, s);
    std::int64_t from = -1, to = -1;
    const std::string_view launched = c_.Stamp(where, s, key::kLaunch, stamp_, &from);
    stamp_ = launched;
    CheckShown(
        c_, where, s,
        {shown.Task, &task, shown.Ques, &task.Variants[static_cast<std::size_t>(shown.Ques - 1)]});
    std::string_view resp, comp;
    if (!s.Find(key::kResp, resp)) c_.Add(where, key::kResp, kAbsent, "ответ (пустой до ответа)");
    if (!r.Answered && !s.Find(key::kComp, comp)) return;  // on screen, not yet evaluated
    const TScore score = ScoreTask(
        bank_, p_, k, task, task.Variants[static_cast<std::size_t>(shown.Ques - 1)], resp,
        before.Totals, {obtainable_[static_cast<std::size_t>(k - 1)], obtainable_.back()});
    r.Comp = score.Comp;
    CheckScore(c_, where, s, score);
    if (!r.Answered) return;
    c_.Stamp(where, s, key::kFinish, launched, &to);
    // A position seen once: from its first showing to its leaving.
    if (ReadNumber(s, key::kAccess, 0) == 1 && from >= 0 && to >= from)
      r.Seconds = static_cast<std::int32_t>(std::min<std::int64_t>(to - from, 1 << 30));
  }

  const TBank& bank_;
  const TMemFile& header_;
  const std::vector<std::int32_t>& steps_;
  const TMemFile& store_;
  TAudit& audit_;
  TCheck c_;
  const TSec* info_;
  std::string_view stamp_;  // the latest first-entry stamp so far, in the session's order
  std::int32_t step_ = 0;
  std::int32_t clip_ = 0;
  std::int32_t last_ = -1;  // the last position entered
  TParticipant p_;
  std::vector<std::int32_t> obtainable_;
};

}  // namespace

TAudit TAuditor::Audit(const TMemFile& store, const std::string& name) const {
  TAudit a;
  TProtocolAudit(bank_, header_, steps_, store, a).Run(name);
  return a;
}

std::string AuditLine(const std::string& name, const TAudit& audit) {
  if (audit.Agrees()) return name + ": OK";
  std::string line = name + (audit.OtherTest ? ": протокол другого теста:" : ":");
  bool first = true;
  for (const TDisagreement& d : audit.Disagreements) {
    line += first ? " " : "; ";
    first = false;
    line += d.Where + (d.Key.empty() ? "" : "/" + d.Key) + ": записано " + d.Stated +
            (audit.OtherTest ? ", в тесте " : ", по пересчёту ") + d.Recomputed;
  }
  if (audit.Unlisted > 0) line += "; и ещё расхождений: " + std::to_string(audit.Unlisted);
  return line;
}

void LoadBankForAudit(const std::string& path, std::int32_t password, TBank& bank) {
  if (!bank.Load(path, password)) throw TToolError("Не удалось открыть тест:\n" + path);
  if (bank.Subject == 0) throw TToolError("Неправильный пароль.");
}

int ReviewFolder(const std::string& folder, const TAuditor& auditor, std::ostream& err,
                 const std::function<void(const TReviewed&)>& each) {
  int status = 0;
  for (const std::string& name : ProtocolNames(folder)) {
    const std::string path = Utf8(FsPath(folder) / FsPath(name));
    TMemFile store;
    TReviewed r{name, nullptr, {}};
    if (LoadProtocolWithinLimits(store, path, ProtocolKey)) {
      r.Store = &store;
      r.Audit = auditor.Audit(store, name);
    } else {
      err << "Не удалось открыть файл:\n" << path << '\n';
    }
    if (r.Store == nullptr || !r.Audit.Agrees()) status = 1;
    each(r);
  }
  return status;
}

int AuditFolder(const std::string& folder, const std::string& bankPath, std::int32_t password,
                std::ostream& out, std::ostream& err) {
  TBank bank;
  LoadBankForAudit(bankPath, password, bank);
  const TAuditor auditor(bank);
  int total = 0, agree = 0;
  const int status = ReviewFolder(folder, auditor, err, [&](const TReviewed& r) {
    ++total;
    if (r.Store == nullptr) {
      out << r.Name << ": не удалось открыть файл\n";
      return;
    }
    agree += r.Audit.Agrees();
    out << AuditLine(r.Name, r.Audit) << '\n';
  });
  out << "Протоколов: " << total << ", без расхождений: " << agree
      << ", с расхождениями: " << total - agree << ".\n";
  return status;
}
