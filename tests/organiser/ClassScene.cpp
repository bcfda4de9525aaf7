// organiser_scene: a class for the organiser window's pictures, written by
// sessions of the real test window and its full result page.
//
//   organiser_scene ROOT during|after
//
// writes ROOT/Математика 9.tst (password 4242, 20 tasks, 40 minutes) and the
// class's protocols in ROOT/протоколы: "during" a class at work (one on the
// registration form, one on the instruction page, the rest on tasks, one
// finished, one station silent for minutes); "after" a class that ended (all
// tasks done, the time up, one left with "Выход", one station switched off
// on a task, one protocol changed by hand). The times of the last saves are
// spread over the minutes before the program ran.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "LiveSession.h"
#include "storage/BankWriter.h"
#include "storage/Protocol.h"
#include "support/TestKit.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kPassword = 4242;
constexpr int kTasks = 20;
constexpr int kPupils = 24;

const char* const kNames[kPupils] = {
    "Андреева Мария",  "Белов Артём",     "Васильева Дарья", "Григорьев Илья", "Денисова Полина",
    "Егоров Максим",   "Жукова Алиса",    "Зайцев Кирилл",   "Иванова Софья",  "Ковалёв Матвей",
    "Лебедева Ева",    "Морозов Тимофей", "Никитина Анна",   "Орлов Даниил",   "Павлова Вера",
    "Романов Лев",     "Соколова Ульяна", "Тарасов Марк",    "Уварова Злата",  "Фёдоров Глеб",
    "Харитонова Ника", "Цветков Степан",  "Чернова Милана",  "Шубин Роман"};

// What became of one participant's session.
enum class TEnd { kRegistration, kInstruction, kOnTask, kAllDone, kTimeUp, kLeft };

struct TPlan {
  TEnd End;
  int Task = 0;           // the task on screen for kOnTask, left on for kLeft and kTimeUp
  int SavedAgo = 0;       // seconds since the last save
  bool Tampered = false;  // a mark changed by hand afterwards
};

TPlan During(int i) {
  if (i == 1) return {TEnd::kRegistration, 0, 25};
  if (i == 2) return {TEnd::kInstruction, 0, 40};
  if (i == 3) return {TEnd::kAllDone, 0, 70};
  if (i == 4) return {TEnd::kOnTask, 6, 160};  // the station stopped
  return {TEnd::kOnTask, 3 + (i * 7) % 15, (i * 11) % 45};
}

TPlan After(int i) {
  const int ago = 120 + (i * 37) % 600;
  if (i == 5 || i == 17) return {TEnd::kTimeUp, 14 + i % 3, ago};
  if (i == 9) return {TEnd::kLeft, 11, ago};
  if (i == 14) return {TEnd::kOnTask, 12, 1500};  // switched off on a task
  return {TEnd::kAllDone, 0, ago, i == 20};
}

bool Right(int i, int k) { return (k * 31 + i * 17) % 100 < 45 + (i * 13) % 50; }

void Play(const std::string& bank, const std::string& folder, int i, const TPlan& plan) {
  TLiveSession s(bank, kPassword, folder, i, 100 + i, i % 10);
  if (plan.End == TEnd::kRegistration) return;
  s.Register(kNames[i - 1], i % 2 != 0 ? "9 А" : "9 Б");
  const int pace = 45 + (i * 13) % 50;
  const int last = plan.End == TEnd::kAllDone ? kTasks + 1 : plan.Task;
  for (int k = 0; k < last && plan.End != TEnd::kInstruction; ++k) s.Next(Right(i, k), pace);
  if (plan.End == TEnd::kLeft) s.Leave();
  if (plan.End == TEnd::kTimeUp) s.RunOutOfTime();
  if (s.Finished()) s.CloseResultPage();
}

void Tamper(const std::string& path) {
  TMemFile store;
  LoadProtocol(store, path, ProtocolKey);
  store.WriteInteger("Clip_003", "Mark", store.ReadInteger("Clip_003", "Mark", 0) + 1);
  SaveProtocol(store, path, ProtocolKey);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[2]) != "during" && std::string(argv[2]) != "after")) {
    std::fprintf(stderr, "usage: organiser_scene ROOT during|after\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string root = argv[1];
  const bool after = std::string(argv[2]) == "after";
  const std::string bank = root + "/Математика 9.tst";
  const std::string folder = root + "/протоколы";
  fs::create_directories(PathOf(folder));
  std::string bytes;
  if (!WriteBank(ClassBank(kTasks, 0, 40), kPassword, bytes)) return 1;
  WriteFileBytes(bank, bytes);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 1; i <= kPupils; ++i) {
    const TPlan plan = after ? After(i) : During(i);
    Play(bank, folder, i, plan);
    const std::string path = ProtocolPath(folder, i, 100 + i);
    if (plan.Tampered) Tamper(path);
    fs::last_write_time(PathOf(path), now - std::chrono::seconds(plan.SavedAgo));
  }
  std::printf("%s\n%s\n", bank.c_str(), folder.c_str());
  return 0;
}
