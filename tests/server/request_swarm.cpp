/*
 * Keeps one request in flight per client and serves them all from a single loop. Run sends the
 * first round, then waits for replies, checks each one it takes and sends that client's next
 * request while count and time allow. After that it just collects what is still out. The reply
 * count doubles as the number of the next request, and the first fault ends the run.
 */
#include "tests/server/request_swarm.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::server::test {

// The two counters take their size from clients_, since the parameter has been moved from by then.
// This needs clients_ to be declared before them.
RequestSwarm::RequestSwarm(std::vector<ServerClient*> clients, MakeRequest make, CheckReply check)
    : clients_(std::move(clients)),
      make_(std::move(make)),
      check_(std::move(check)),
      counts_(clients_.size()),
      waitingFor_(clients_.size()) {}

int RequestSwarm::Replies() const { return std::accumulate(counts_.begin(), counts_.end(), 0); }

bool RequestSwarm::SendNext(std::size_t index) {
  if (!clients_[index]->Send(make_(index, counts_[index]))) return false;
  // Read after Send, so that it names the request just sent; Run accepts no other reply.
  waitingFor_[index] = clients_[index]->LastSequence();
  return true;
}

std::string RequestSwarm::Run(int perClient, std::int64_t ms) {
  constexpr std::int64_t kLastReplyWaitMs = 20000;
  std::fill(counts_.begin(), counts_.end(), 0);
  const std::int64_t start = rtl::TickNow();
  const std::int64_t stopSending = start + ms;
  std::vector<bool> out(clients_.size(), false);
  // The first round goes out without a look at perClient or the time, so even a perClient of 0
  // sends one request per client.
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    if (!SendNext(i)) return "client " + std::to_string(i) + " could not send";
    out[i] = true;
  }
  std::string fault;
  auto anyOut = [&] { return std::find(out.begin(), out.end(), true) != out.end(); };
  while (fault.empty() && anyOut()) {
    const bool sending = rtl::TickNow() < stopSending;
    // A reply that came is taken at once; the wait only blocks for the next.
    const bool came = forms::PumpFor(
        [&] {
          for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (out[i] && !clients_[i]->Replies().empty()) return true;
          }
          return false;
        },
        sending ? stopSending - rtl::TickNow() + 1 : kLastReplyWaitMs);
    // While sending, a timeout just means that the sending time is over: the next pass waits up to
    // 20 seconds for the replies still out. Only a timeout in that phase is a fault.
    if (!came) {
      if (!sending) fault = "a reply did not come";
      continue;
    }
    for (std::size_t i = 0; i < clients_.size() && fault.empty(); ++i) {
      if (!out[i] || clients_[i]->Replies().empty()) continue;
      // A reply is already there, so no waiting time is needed. An empty result means that it does
      // not match the sequence number.
      const std::optional<TelegramLines> reply = clients_[i]->WaitReply(waitingFor_[i], 0);
      if (!reply) {
        fault = "client " + std::to_string(i) + " got a reply to another request";
        break;
      }
      const std::string wrong = check_(i, counts_[i], *reply);
      if (!wrong.empty()) fault = "client " + std::to_string(i) + ", request " + std::to_string(counts_[i]) + ": " + wrong;
      // Raised after the check, so that the check and the fault text number requests from 0.
      ++counts_[i];
      out[i] = false;
      if (fault.empty() && counts_[i] < perClient && rtl::TickNow() < stopSending) {
        if (!SendNext(i)) fault = "client " + std::to_string(i) + " could not send";
        out[i] = true;
      }
    }
  }
  elapsedMs_ = rtl::TickNow() - start;
  return fault;
}

}  // namespace dalu::server::test
