#include "server/dalu_server.h"

#include <iostream>

#include <QCoreApplication>

#include "platform/forms/exception_barrier.h"
#include "platform/rtl/flag_guard.h"

namespace dalu::server {

using rtl::FlagGuard;

TDaluServer::TDaluServer(std::unique_ptr<TDaluManager> manager)
    : manager_(std::move(manager)), onQuit_([] { QCoreApplication::quit(); }) {
  manager_->SetOnShowServer([this] { ShowServer(); });
  manager_->SetOnHideServer([this] { HideServer(); });
  manager_->SetOnWork([this] { UpdateTimer(); });
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, [this] { forms::Guarded([this] { AppIdle(); }); });
  idleTimer_.start();
}

TDaluServer::~TDaluServer() = default;

void TDaluServer::AttachView(TServerView* view) { view_ = view; }

void TDaluServer::ShowServer() {
  if (view_) view_->ShowView();
}

void TDaluServer::HideServer() {
  if (view_) view_->HideView();
}

void TDaluServer::TraceOn() {
  if (manager_ && view_) manager_->SetTrace([view = view_](const std::string& line) { view->AddTraceLine(line); });
}

void TDaluServer::TraceOff() {
  if (manager_) manager_->SetTrace({});
}

void TDaluServer::AppIdle() {
  if (!inStep_) {
    FlagGuard step(inStep_);
    switch (idleState_) {
      case 0:
        if (view_) {
          view_->AddTraceLine(kBanner);
          for (const std::string& line : manager_->StartupReport()) view_->AddTraceLine(line);
          view_->HideView();
        }
        for (const std::string& line : manager_->StartupReport()) std::cerr << line << '\n';
        idleState_ = 1;
        break;
      case 1:
        if (manager_->Terminated()) idleState_ = 2;
        else manager_->ServeNextHandler();
        break;
      case 2:
        // No request runs on this thread now: the manager terminates only
        // when its last handler is removed, and a handler is not removed
        // while a request of its runs here. A request of a gone client that
        // still runs on a line's thread ends at once when its lane goes.
        manager_.reset();
        idleTimer_.stop();
        if (onQuit_) onQuit_();
        return;
    }
  }
  UpdateTimer();
}

void TDaluServer::UpdateTimer() {
  if (!manager_) return;
  const bool fast = idleState_ != 1 || manager_->HasWork() || manager_->Terminated();
  const int interval = fast ? 0 : kSlowTickMs;
  if (idleTimer_.interval() != interval) idleTimer_.start(interval);
}

}  // namespace dalu::server
