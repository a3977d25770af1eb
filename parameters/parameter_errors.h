#pragma once

#include "platform/rtl/exception.h"

namespace dalu::parameters {

// The controller holds no usable tree records (no drive-type or no release
// record before the end of the table).
class EParaTreeInvalid : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A configuration file that may not be opened this way (a partial export
// opened offline).
class EWrongSaveAttribute : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A description file that is not in the program directory.
class EFileNotFound : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// An offline configuration names an application description that is not
// there; the rest of the configuration is open all the same.
class EAppTreeNotFound : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A configuration file written by another factory class.
class EInvalidFactoryName : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

}  // namespace dalu::parameters
