// A peer for the two-process tests of the DDE layer and of the programs
// built on it. It offers a service with topics and keeps one client link,
// driven by commands (one a line: from its arguments, then from standard
// input with --stdin, or from DDE_PEER_SCRIPT separated by ';' when it has no
// arguments), and reports what happens on standard output, one line each:
//
//   register NAME | topic TOPIC | answer-delay MS | fail-executes on|off
//   link SERVICE TOPIC | program NAME | open | close
//   execute TEXT | execute-nowait TEXT | wait-answer
//   sleep MS | lifetime MS | pidfile PATH | log PATH | quit
//
// Reports: "ok ...", "error ...", and the events "open TOPIC ID",
// "execute TOPIC ID TEXT", "close TOPIC ID", "link-close". Texts use the
// escapes \r \n \\ and \xHH both ways.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/dde/client.h"
#include "platform/dde/server.h"
#include "platform/forms/message_pump.h"
#include "tests/dde/peer_text.h"

namespace dalu::dde {
namespace {

class Peer {
public:
  void Queue(const std::string& command) {
    commands_.push_back(command);
    Schedule();
  }
  void ReadStandardInput();

private:
  void Schedule();
  void RunQueued();
  void Run(const std::string& command);
  void Report(const std::string& line);
  void OfferTopic(const std::string& topic);
  void Execute(const std::string& text, bool waitForAnswer);

  std::deque<std::string> commands_;
  bool running_ = false;
  std::string input_;
  std::ofstream log_;
  std::unique_ptr<Service> service_;
  std::vector<std::unique_ptr<ServerConversation>> topics_;
  ClientConversation link_;
  int answerDelayMs_ = 0;
  bool failExecutes_ = false;
};

void Peer::Report(const std::string& line) {
  std::cout << line << std::endl;
  if (log_.is_open()) log_ << line << std::endl;
}

void Peer::Schedule() {
  QTimer::singleShot(0, [this] { RunQueued(); });
}

// Commands run one at a time, in order, even when one of them pumps.
void Peer::RunQueued() {
  if (running_) return;
  running_ = true;
  while (!commands_.empty()) {
    const std::string command = commands_.front();
    commands_.pop_front();
    Run(command);
  }
  running_ = false;
}

void Peer::ReadStandardInput() {
  char chunk[4096];
  const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (count <= 0) {
    Queue("quit");
    return;
  }
  input_.append(chunk, static_cast<std::size_t>(count));
  for (std::size_t end; (end = input_.find('\n')) != std::string::npos;) {
    Queue(input_.substr(0, end));
    input_.erase(0, end + 1);
  }
}

void Peer::OfferTopic(const std::string& topic) {
  auto conversation = std::make_unique<ServerConversation>(*service_, topic);
  conversation->SetOnOpen(
      [this, topic](ConversationId id) { Report("open " + topic + " " + std::to_string(id)); });
  conversation->SetOnClose(
      [this, topic](ConversationId id) { Report("close " + topic + " " + std::to_string(id)); });
  conversation->SetOnExecuteMacro([this, topic](ConversationId id, const std::string& text) {
    Report("execute " + topic + " " + std::to_string(id) + " " + test::EscapeText(text));
    if (answerDelayMs_ > 0) forms::PumpFor([] { return false; }, answerDelayMs_);
    if (failExecutes_) throw std::runtime_error("execute refused by the peer");
  });
  topics_.push_back(std::move(conversation));
}

void Peer::Execute(const std::string& text, bool waitForAnswer) {
  Report(link_.ExecuteMacro(test::UnescapeText(text), waitForAnswer) ? "ok execute sent"
                                                                     : "error execute refused");
}

void Peer::Run(const std::string& command) {
  std::istringstream words(command);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words >> std::ws, rest);
  try {
    if (verb == "register") {
      service_ = std::make_unique<Service>(rest);
      Report("ok registered " + service_->Name());
    } else if (verb == "topic") {
      OfferTopic(rest);
      Report("ok topic " + rest);
    } else if (verb == "answer-delay") {
      answerDelayMs_ = std::stoi(rest);
      Report("ok answer-delay");
    } else if (verb == "fail-executes") {
      failExecutes_ = rest == "on";
      Report("ok fail-executes");
    } else if (verb == "link") {
      std::istringstream names(rest);
      std::string service, topic;
      names >> service >> topic;
      link_.SetOnClose([this] { Report("link-close"); });
      Report(link_.SetLink(service, topic) ? "ok link" : "error link " + link_.LastError());
    } else if (verb == "program") {
      link_.SetProgramToStart(rest);
      Report("ok program");
    } else if (verb == "open") {
      Report(link_.OpenLink() ? "ok open" : "error open " + link_.LastError());
    } else if (verb == "close") {
      link_.CloseLink();
      Report("ok close");
    } else if (verb == "execute") {
      Execute(rest, true);
    } else if (verb == "execute-nowait") {
      Execute(rest, false);
    } else if (verb == "wait-answer") {
      forms::PumpFor([this] { return !link_.AwaitingAnswer(); }, 10'000);
      const auto answer = link_.LastAnswer();
      Report(link_.AwaitingAnswer() || !answer ? "error no answer"
             : *answer == ExecuteAnswer::Ack   ? "ok answer ack"
             : *answer == ExecuteAnswer::Busy  ? "ok answer busy"
                                               : "ok answer nack");
    } else if (verb == "sleep") {
      forms::PumpFor([] { return false; }, std::stoi(rest));
      Report("ok slept");
    } else if (verb == "lifetime") {
      QTimer::singleShot(std::stoi(rest), [] { QCoreApplication::exit(3); });
      Report("ok lifetime");
    } else if (verb == "pidfile") {
      std::ofstream(rest) << getpid() << '\n';
      Report("ok pidfile");
    } else if (verb == "log") {
      log_.open(rest, std::ios::app);
      Report("ok log");
    } else if (verb == "quit") {
      Report("ok quit");
      QCoreApplication::exit(0);
    } else if (!verb.empty()) {
      Report("error unknown command " + verb);
    }
  } catch (const std::exception& error) {
    Report("error " + verb + " " + error.what());
  }
}

}  // namespace
}  // namespace dalu::dde

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  dalu::dde::Peer peer;
  bool readStandardInput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--stdin") {
      readStandardInput = true;
    } else {
      peer.Queue(argument);
    }
  }
  if (argc == 1) {
    const char* script = std::getenv("DDE_PEER_SCRIPT");
    std::stringstream commands(script != nullptr ? script : "");
    for (std::string command; std::getline(commands, command, ';');) peer.Queue(command);
  }
  std::unique_ptr<QSocketNotifier> input;
  if (readStandardInput) {
    input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(input.get(), &QSocketNotifier::activated, [&] { peer.ReadStandardInput(); });
  }
  return application.exec();
}
