#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/server/server_client.h"

namespace dalu::server::test {

// Clients that each keep one request going at the server, all served from
// one event loop: when a client's reply comes it is checked, and the
// client's next request goes at once.
class RequestSwarm {
public:
  // The `count`-th request (from 0) of client `index`.
  using MakeRequest = std::function<TelegramLines(std::size_t index, int count)>;
  // An empty text when the reply is right, else what is wrong with it.
  using CheckReply = std::function<std::string(std::size_t index, int count, const TelegramLines& reply)>;

  RequestSwarm(std::vector<ServerClient*> clients, MakeRequest make, CheckReply check);

  // Runs until every client had `perClient` replies or `ms` have passed
  // (then each client's request still out is waited for, up to 20 s).
  // Answers the first fault found, empty when there was none.
  std::string Run(int perClient, std::int64_t ms);
  int Replies(std::size_t index) const { return counts_[index]; }
  int Replies() const;
  // Milliseconds from the first request to the last reply of the last run.
  std::int64_t ElapsedMs() const { return elapsedMs_; }

private:
  bool SendNext(std::size_t index);

  std::vector<ServerClient*> clients_;
  MakeRequest make_;
  CheckReply check_;
  std::vector<int> counts_;
  std::vector<std::uint16_t> waitingFor_;
  std::int64_t elapsedMs_ = 0;
};

}  // namespace dalu::server::test
