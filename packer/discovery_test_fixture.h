// A machine where the packer's start reads the registry and settings, for the
// tests of discovery and of the package folders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/paths.h"
#include "packer/discovery.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/support/test_machine.h"
#include "tools/setting_cipher.h"

namespace discoverytest {

using platform::RegistryRoot;
using testsupport::TestMachine;

const char* const serverKey = "Software\\ORVEL\\Zelvo Servidor";
const char* const clientKey = "Software\\ORVEL\\Zelvo Cliente";

class DiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override { desktop = machine.makeDesktop(); }

    // A server whose settings file is Servidor\Zelvo.ini, with the given INI text.
    void installServer(const std::string& ini) {
        machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData",
                                  machine.path("Servidor"));
        machine.setRegistryString(RegistryRoot::localMachine, serverKey, "IniFile",
                                  machine.path("Servidor\\Zelvo.ini"));
        machine.writeFile(machine.path("Servidor\\Zelvo.ini"), ini);
    }
    void installClient(const std::string& iniFolder, const std::string& ini) {
        machine.setRegistryString(RegistryRoot::localMachine, clientKey, "AppData",
                                  machine.path("Cliente"));
        machine.writeFile(machine.path(iniFolder + "\\Zelvo.ini"), ini);
    }
    // Reads the registry and settings the way the packer's start does.
    uint32_t start() {
        settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
        return detectComponents(&run.found, &run.manifest);
    }
    std::string protectedLine(const char* section, const char* key, const char* value) {
        settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
        char hex[1025];
        encipherSettingValue(section, key, value, windowsVolumeSerial(), hex, sizeof hex);
        return std::string(key) + "=" + hex + "\r\n";
    }

    TestMachine machine;
    std::string desktop;
    PackerRun run;
};

}  // namespace discoverytest
