#include "ui/colour_button.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/colours.h"
#include "ui/paint.h"

namespace ui {
namespace {

TEST(ColourButton, ShowsItsExactFaceAndKeepsThePagesFontWhenRecoloured) {
  QWidget page;
  page.setFont(SongFont(9));
  auto* button = new ColourButton(QStringLiteral("DSP1"), &page);
  button->setGeometry(0, 0, 60, 25);
  page.show();
  for (const QColor& colour : {kNormalColour, kSelectedColour, kNormalColour}) {
    button->SetFaceColour(colour);
    EXPECT_EQ(button->grab().toImage().pixelColor(3, 3), colour) << "shaded by the style";
    EXPECT_EQ(button->font().family().toStdString(), page.font().family().toStdString())
        << "recolouring changed the font";
  }
}

double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The other mode's page buttons are disabled: their captions must read as text must (4.5:1),
// on a face that shows the button is off. The colours are measured here, not taken from the
// button's own sums; the thin anti-aliased strokes never reach the caption's colour itself, so
// the pixels show at least 3:1 in the test's font.
TEST(ColourButton, ADisabledCaptionIsReadableAsTextOnEitherFace) {
  for (const QColor& face : {kNormalColour, kSelectedColour, kFaceColour}) {
    const DisabledLook look = DisabledLookOf(face);
    EXPECT_GE(Contrast(look.text, look.face), 4.5) << face.name().toStdString();
    QWidget page;
    page.setFont(SongFont(9));
    auto* button = new ColourButton(QStringLiteral("中 置"), &page);
    button->setGeometry(0, 0, 60, 25);
    button->SetFaceColour(face);
    button->setEnabled(false);
    page.show();
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 3), look.face)
        << "the face is shaded: " << face.name().toStdString();
    double best = 1.0;
    for (int y = 2; y < image.height() - 2; ++y) {
      for (int x = 2; x < image.width() - 2; ++x)
        best = std::max(best, Contrast(image.pixelColor(x, y), look.face));
    }
    EXPECT_GE(best, 3.0) << face.name().toStdString();
  }
}

}  // namespace
}  // namespace ui
