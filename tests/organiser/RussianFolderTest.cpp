// The organiser's window on every system (under wine too) over a protocols
// folder and a bank with Russian names: the rows come with their Russian
// names, and the table saved from the window is the one the tools write.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <sstream>

#include "WindowKit.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "toolkit/ProtCommands.h"

namespace {

using RussianFolderTest = TWindowFixture;

TEST_F(RussianFolderTest, RowsAndTheTableOfAFolderWithARussianName) {
  const char* const names[] = {"Ёлкина Мария", "Щукин Юрий"};
  for (std::int32_t user = 1; user <= 2; ++user) {
    TMemFile store;
    store.WriteInteger(sec::kInfo, key::kHost, 12);
    store.WriteInteger(sec::kInfo, key::kUser, user);
    store.WriteInteger(sec::kInfo, key::kStep, 21);
    store.WriteString(sec::kFormular, key::kFio, Cp(names[user - 1]));
    ASSERT_TRUE(SaveProtocol(store, ProtocolPath(Folder(), 12, user), ProtocolKey));
  }
  Open(Folder());
  ASSERT_TRUE(WaitFor([&] { return Model().rowCount() == 2; }, 10000)) << State().toStdString();
  for (std::int32_t user = 1; user <= 2; ++user) {
    EXPECT_EQ(Cell(user, TClassModel::kFio), QString::fromUtf8(names[user - 1]));
    EXPECT_EQ(Cell(user, TClassModel::kStage), "анкета");
  }

  const QString path = QString::fromStdString(Dir().File("таблица дня.csv"));
  QSignalSpy saved(&Window(), &TOrganiserWindow::ReportSaved);
  Window().SaveTableTo(path);
  ASSERT_TRUE(saved.wait(10000));
  EXPECT_EQ(saved.at(0).at(1).toString(), "");
  std::ostringstream table, errors;
  WriteProtocolTable(Folder(), table, errors);
  EXPECT_EQ(ReadFileBytes(path.toStdString()), table.str());
}

}  // namespace
