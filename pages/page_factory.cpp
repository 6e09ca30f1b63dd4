#include "pages/channel_page.h"
#include "pages/device_page.h"
#include "pages/page_spec.h"
#include "ui/colours.h"
#include "ui/paint.h"

namespace {

// A page whose controls are not there yet: it shows the face colour and owns nothing.
class EmptyPage : public DevicePage {
 public:
  explicit EmptyPage(QWidget* parent) : DevicePage(parent) {
    ui::SetFaceColour(this, ui::kFaceColour);
  }
};

}  // namespace

DevicePage* CreatePage(int number, QWidget* parent, const PageContext& context) {
  if (const pages::PageSpec* spec = pages::SpecOfPage(number))
    return new pages::ChannelPage(parent, *spec, context);
  return new EmptyPage(parent);
}
