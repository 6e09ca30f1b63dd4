#pragma once
// One room's processor on its own link: connect and handshake as the program's scan does, take
// the whole state the device reports on connect, send a tuning and read the state back.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/full_state.h"
#include "params/text.h"

namespace fleet {

// The state a device reported, or why there is none.
struct RoomRead {
  std::optional<devlink::FullStateBlock> state;
  params::Text error;  // names the port, as the window and veltrano-tune say it
};

class RoomLink {
 public:
  explicit RoomLink(std::string port);
  ~RoomLink();
  RoomLink(const RoomLink&) = delete;
  RoomLink& operator=(const RoomLink&) = delete;

  // Opens the port, waits for the handshake reply and then for every value of the state the
  // device sends for the start frame.
  RoomRead Connect();
  // Sends block, then asks for the state again and reads it back; on a connected link only.
  RoomRead Send(const devlink::FullStateBlock& block);
  // Ends the connection; Connect may follow.
  void Close();
  // Device frames rejected on this link so far.
  uint64_t RejectedFrames() const;

 private:
  class Listener;
  RoomRead AwaitState(std::chrono::milliseconds limit);

  std::string port_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace fleet
