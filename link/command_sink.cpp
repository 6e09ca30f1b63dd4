#include "link/command_sink.h"

namespace devlink {

int SendValue(CommandSink& sink, int code, double value) {
  return sink.Enqueue(ValueFrame(code, value));
}

int SendBandValue(CommandSink& sink, int code, int sub, double value) {
  return sink.Enqueue(BandValueFrame(code, sub, value));
}

int SendFrequency(CommandSink& sink, int code, int sub, double hertz) {
  return sink.Enqueue(FrequencyFrame(code, sub, hertz));
}

int SendGain(CommandSink& sink, int code, int sub, double decibels) {
  return sink.Enqueue(GainFrame(code, sub, decibels));
}

int SendQ(CommandSink& sink, int code, int sub, double q) {
  return sink.Enqueue(QFrame(code, sub, q));
}

}  // namespace devlink
