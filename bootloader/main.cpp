// treld: loads a program into a controller started in its serial
// boot-strap mode.
#include <iostream>
#include <string>
#include <vector>

#include "bootloader/serial_boot_main.h"
#include "platform/dos/com_driver.h"

int main(int argc, char** argv) {
  const std::vector<std::string> parameters(argv + 1, argv + argc);
  dalu::dos::ComDriver driver;
  return dalu::bootloader::SerialBootMain(parameters, std::cout, driver);
}
