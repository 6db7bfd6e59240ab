/*
 * Checks the lock path, the probe and the two ways of not getting the lock, on real files in a
 * scratch folder. Holder and rival live in one process, which works because each opens the file
 * for itself and flock sets the two openings against each other.
 */
#include "updater/InstanceLock.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "updater/PosixPorts.h"
#include "updater/UpdaterTestSupport.h"

namespace oxbrow {

namespace fs = std::filesystem;

TEST(InstanceLock, LockFileIsNamedFromTheSemaphoreInsideTheFolder) {
    EXPECT_EQ("/run/u/KivoscopeMobileSem_-home_ann_oxbrow.lock",
              InstanceLockPath("/run/u", "KivoscopeMobileSem_-home_ann_oxbrow"));
    // Each of the four slashes becomes "_", so the dots are no longer path parts of their own.
    EXPECT_EQ("/run/u/KivoscopeMobileSem__.._.._etc_x.lock",
              InstanceLockPath("/run/u", "KivoscopeMobileSem_/../../etc/x"));
}

TEST(InstanceLock, ProbeSeesTheClientWhileItHoldsTheLock) {
    test::TScratchFolder scratch;
    const std::string name = "KivoscopeMobileSem_-tmp_oxbrow";
    const std::string path = InstanceLockPath((scratch.Path() / "Zorvex").string(), name);
    TFlockInstanceProbe probe((scratch.Path() / "Zorvex").string());
    EXPECT_FALSE(probe.IsRunning(name)); // no lock file yet
    {
        TInstanceLock client(path);
        ASSERT_TRUE(client.Acquired());
        EXPECT_TRUE(probe.IsRunning(name));
        // The longer name leads to another lock file, which does not exist.
        EXPECT_FALSE(probe.IsRunning(name + "2"));
        TInstanceLock second(path); // a second client
        EXPECT_FALSE(second.Acquired());
        EXPECT_TRUE(IsInstanceLocked(path)); // probing never takes the lock away
    }
    // Releasing the lock leaves the file behind, so a probe has to test the lock and not the
    // file's presence.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(probe.IsRunning(name));
}

// A folder that cannot be written is not another instance: the lock says why it was not made.
TEST(InstanceLock, AFolderThatCannotBeWrittenIsNotAnotherInstance) {
    test::TScratchFolder scratch;
    const fs::path file = scratch.Path() / "Zorvex";
    { std::ofstream(file) << "a file where the folder should be"; }
    // A plain file stands where the folder should be, so the open fails and a reason is kept.
    TInstanceLock lock(InstanceLockPath(file.string(), "KivoscopeMobileSem_-tmp_oxbrow"));
    EXPECT_FALSE(lock.Acquired());
    EXPECT_FALSE(lock.CannotCreate().empty());

    TInstanceLock first(InstanceLockPath((scratch.Path() / "ok").string(), "KivoscopeMobileSem_-tmp_oxbrow"));
    TInstanceLock second(InstanceLockPath((scratch.Path() / "ok").string(), "KivoscopeMobileSem_-tmp_oxbrow"));
    ASSERT_TRUE(first.Acquired());
    EXPECT_FALSE(second.Acquired());
    EXPECT_TRUE(second.CannotCreate().empty());
}

} // namespace oxbrow
