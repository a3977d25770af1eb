#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dalu::dde {

class Service;
class ServerConversation;

// One running instance of a program per user. The first start offers the
// service `<program>-INSTANCE` in the DDE rendezvous directory; a later
// start finds it there, asks the first instance to come to the front and is
// told to end without showing anything.
class SingleInstance {
public:
  static constexpr const char* kTopic = "TApplication";
  static constexpr const char* kActivate = "Activate";

  // `program`: the program's module name (its executable's name).
  explicit SingleInstance(const std::string& program);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Whether no earlier instance answered. The first instance keeps the
  // service while the object lives; one that cannot offer it (the
  // rendezvous directory refused) still runs, unguarded.
  bool IsFirst() const { return first_; }

  // What the first instance does when a later start asks for it: restore its
  // main window when minimised, otherwise bring it to the top.
  void SetOnActivate(std::function<void()> onActivate);

  static std::string ServiceName(const std::string& program);

private:
  bool ActivateFirstInstance();
  bool Register();

  std::string name_;
  bool first_ = true;
  std::function<void()> onActivate_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<ServerConversation> topic_;
};

}  // namespace dalu::dde
