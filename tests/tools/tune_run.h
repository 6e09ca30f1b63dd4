#pragma once
// Running veltrano-tune as a child process, and a folder with the simulator's factory state as
// a tuning file to run it on.
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>

#include "devicesim/device_state.h"
#include "link/tuning_file.h"

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

// In a locale of no language but the tool's own, Chinese, unless lang names one ("en_US.UTF-8").
// asUser: as root, the tool runs as nobody, so that file modes hold for it as for a user.
inline ToolRun RunTune(const QStringList& args, const QString& portDir = {},
                       const QString& lang = QStringLiteral("C.UTF-8"), bool asUser = false) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!portDir.isEmpty()) env.insert(QStringLiteral("VELTRANO_PORT_DIR"), portDir);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LANG"), lang);
  p.setProcessEnvironment(env);
  if (asUser && ::geteuid() == 0) {
    p.setChildProcessModifier([] {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(127);
    });
  }
  p.start(QStringLiteral(VELTRANO_TUNE_PROGRAM), args);
  ToolRun r;
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) return r;
  r.exitCode = p.exitCode();
  r.out = p.readAllStandardOutput();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Each parameter's value by name, from show --json.
inline std::map<std::string, double> ShowValues(const QString& file) {
  const ToolRun r = RunTune({QStringLiteral("show"), file, QStringLiteral("--json")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  std::map<std::string, double> values;
  for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array()) {
    const QJsonObject o = v.toObject();
    values[o.value(QStringLiteral("name")).toString().toStdString()] =
        o.value(QStringLiteral("value")).toDouble();
  }
  return values;
}

class TuneTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    factory_ = Path(QStringLiteral("factory.dat"));
    // The simulator's factory state is what the program shows after connecting.
    ASSERT_TRUE(
        devlink::WriteTuningFile(factory_.toStdString(), devicesim::DeviceState::FactoryBlock())
            .Ok());
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Write(const QString& name, const QByteArray& bytes) const {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return Path(name);
  }

  QTemporaryDir dir_;
  QString factory_;
};
