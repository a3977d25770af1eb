/*
 * Looks for a running instance by connecting to its service as a client, and registers the service
 * itself when that fails. From then on an Activate command sent by a later start reaches the
 * handler given to SetOnActivate through the event loop.
 */
#include "platform/dde/single_instance.h"

#include <utility>

#include "platform/dde/client.h"
#include "platform/dde/dde_error.h"
#include "platform/dde/server.h"
#include "platform/forms/message_pump.h"

namespace dalu::dde {
namespace {

constexpr std::int64_t kAnswerTimeoutMs = 5'000;

}  // namespace

std::string SingleInstance::ServiceName(const std::string& program) { return program + "-INSTANCE"; }

// Two starts at the same moment may both miss each other's service; the
// one whose registration is refused looks for the other once more.
SingleInstance::SingleInstance(const std::string& program) : name_(ServiceName(program)) {
  if (ActivateFirstInstance()) {
    first_ = false;
    return;
  }
  // When registration is refused and the second look finds nobody either, this start still counts
  // as first and runs without a service.
  if (!Register()) first_ = !ActivateFirstInstance();
}

// Defined here because the header only declares Service and ServerConversation. Members are
// destroyed in reverse order, so topic_ goes before the service_ it depends on.
SingleInstance::~SingleInstance() = default;

void SingleInstance::SetOnActivate(std::function<void()> onActivate) { onActivate_ = std::move(onActivate); }

bool SingleInstance::ActivateFirstInstance() {
  ClientConversation first;
  if (!first.SetLink(name_, kTopic) || !first.OpenLink()) return false;
  // An open link already proves that an instance exists, so a refused command or a missing answer
  // still ends in true.
  if (first.ExecuteMacro(kActivate, true))
    forms::PumpFor([&] { return !first.AwaitingAnswer() || !first.IsOpen(); }, kAnswerTimeoutMs);
  return true;
}

bool SingleInstance::Register() {
  try {
    service_ = std::make_unique<Service>(name_);
  } catch (const DdeError&) {
    return false;
  }
  topic_ = std::make_unique<ServerConversation>(*service_, kTopic);
  topic_->SetOnExecuteMacro([this](ConversationId, const std::string& text) {
    if (text == kActivate && onActivate_) onActivate_();
  });
  return true;
}

}  // namespace dalu::dde
