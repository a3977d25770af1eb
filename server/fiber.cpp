#include "server/fiber.h"

#include <cstdlib>
#include <iostream>

#include <QThread>

#include "platform/rtl/tick_source.h"

namespace dalu::server {
namespace {

// Device requests need little stack: their buffers lie on the heap.
constexpr std::size_t kStackSize = 256 * 1024;

thread_local TFiber* current = nullptr;

}  // namespace

TFiber::TFiber(std::function<void()> body) : body_(std::move(body)), stack_(new char[kStackSize]) {}

// A fiber is freed only when it has ended or was never started: a stack
// cut off in the middle would leave its objects alive.
TFiber::~TFiber() {
  if (started_ && !finished_) {
    std::cerr << "daluserv: a waiting request was freed\n";
    std::abort();
  }
}

TFiber* TFiber::Current() { return current; }

void TFiber::Entry() {
  TFiber* fiber = current;
  try {
    fiber->body_();
  } catch (const std::exception& failure) {
    std::cerr << "daluserv: " << failure.what() << '\n';
  }
  fiber->finished_ = true;
  // Returning ends the fiber: uc_link takes control back to the resumer.
}

bool TFiber::Resume() {
  if (finished_) return true;
  outer_ = current;
  current = this;
  if (!started_) {
    started_ = true;
    getcontext(&context_);
    context_.uc_stack.ss_sp = stack_.get();
    context_.uc_stack.ss_size = kStackSize;
    context_.uc_link = &resumer_;
    makecontext(&context_, &TFiber::Entry, 0);
  }
  swapcontext(&resumer_, &context_);
  current = outer_;
  return finished_;
}

void TFiber::Yield(std::int64_t wakeAtMs) {
  TFiber* fiber = current;
  fiber->wakeAt_ = wakeAtMs;
  swapcontext(&fiber->context_, &fiber->resumer_);
}

bool TFiber::WaitUntil(const std::function<bool()>& done, std::int64_t deadlineMs) {
  for (;;) {
    if (done()) return true;
    if (rtl::TickNow() > deadlineMs || QThread::currentThread()->isInterruptionRequested()) return false;
    Yield(deadlineMs + 1);
  }
}

}  // namespace dalu::server
