#pragma once
// Where user edits go: one frame sink and the send operations built on it. Pages and bars send
// through this seam, so tests record frames instead of reading a port.
#include "link/command_frames.h"
#include "params/directory.h"

namespace devlink {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // 0 when queued for the device; -1 when not (no device connected, or no room), and the
  // frame is then lost.
  virtual int Enqueue(const CommandFrame& frame) = 0;
};

int SendValue(CommandSink& sink, int code, double value);
int SendBandValue(CommandSink& sink, int code, int sub, double value);
int SendFrequency(CommandSink& sink, int code, int sub, double hertz);
int SendGain(CommandSink& sink, int code, int sub, double decibels);
int SendQ(CommandSink& sink, int code, int sub, double q);
// The value of (number, sub) sent as the control that owns it sends it; -1 for a value the
// user does not edit.
int SendParameter(CommandSink& sink, int number, int sub, double value);

}  // namespace devlink
