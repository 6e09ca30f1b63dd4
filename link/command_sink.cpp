#include "link/command_sink.h"

#include "params/codecs.h"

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

int SendParameter(CommandSink& sink, int number, int sub, double value) {
  const params::ParamInfo* p = params::FindParameter(number);
  if (!p) return -1;
  const int code = params::CommandCode(number);
  switch (p->send) {
    case params::SendKind::kValue:
      return SendValue(sink, code, value);
    case params::SendKind::kBandValue:
      return SendBandValue(sink, code, sub, value);
    case params::SendKind::kFrequency:
      return SendFrequency(sink, code, sub, value);
    case params::SendKind::kGain:
      return SendGain(sink, code, sub, value);
    case params::SendKind::kQ:
      return SendQ(sink, code, sub, value);
    case params::SendKind::kNone:
    case params::SendKind::kReceiveOnly:
      break;
  }
  return -1;
}

}  // namespace devlink
