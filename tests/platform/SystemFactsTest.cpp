/*
 * Tests the Linux facts' helpers: a kernel release packed into a version word, a memory size
 * fitted to a signed 32-bit field, and a drive type taken from the file system name or from a real
 * path.
 */
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/SystemFacts.h"
#include "platform/linux/LinuxFacts.h"

TEST(SystemFacts, VersionWordPacksMajorMinorAndPatch) {
  // Major goes in the low byte, minor in the next and patch in the third, so "5.10.209" gives 05,
  // 0A and D1.
  EXPECT_EQ(PackVersionWord("6.1.0-18-amd64"), 0x00000106);
  EXPECT_EQ(PackVersionWord("5.10.209"), 0x00D10A05);
  EXPECT_EQ(PackVersionWord("4.19"), 0x00001304);
  EXPECT_EQ(PackVersionWord("garbage"), 0);
  EXPECT_GT(KernelVersionWord() & 0xFF, 0);
}

TEST(SystemFacts, MemSizeReadsAsTheThirtyTwoBitFieldWould) {
  EXPECT_EQ(SaturatedMemSize(536870912u), 536870912);
  EXPECT_EQ(SaturatedMemSize(0x7FFFFFFFu), 0x7FFFFFFF);
  // Sizes up to 0xFFFFFFFF keep their bits as a signed int, and anything larger becomes -1.
  EXPECT_EQ(SaturatedMemSize(3221225472u), -1073741824);  // 3 GiB
  EXPECT_EQ(SaturatedMemSize(0xFFFFFFFFu), -1);
  EXPECT_EQ(SaturatedMemSize(25769803776u), -1);  // 24 GiB
}

TEST(SystemFacts, DriveTypeFollowsTheFileSystem) {
  EXPECT_EQ(DriveTypeOf("tmpfs", false), kDriveRamDisk);
  EXPECT_EQ(DriveTypeOf("ramfs", false), kDriveRamDisk);
  EXPECT_EQ(DriveTypeOf("nfs4", false), kDriveRemote);
  EXPECT_EQ(DriveTypeOf("cifs", false), kDriveRemote);
  EXPECT_EQ(DriveTypeOf("iso9660", true), kDriveCdRom);
  EXPECT_EQ(DriveTypeOf("vfat", true), kDriveRemovable);
  EXPECT_EQ(DriveTypeOf("ext4", false), kDriveFixed);
  EXPECT_EQ(DriveTypeOf("", false), kDriveUnknown);
}

TEST(SystemFacts, DriveTypeOfRealPaths) {
  EXPECT_EQ(DriveTypeOfPath("/dev/shm"), kDriveRamDisk);
  EXPECT_EQ(DriveTypeOfPath("/no/such/path"), kDriveUnknown);
  EXPECT_NE(DriveTypeOfPath("/"), kDriveUnknown);
}
