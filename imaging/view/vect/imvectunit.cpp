// Start and end of the vector-object layer's unit.
#include "imaging/view/vect/imvectunit.h"

#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/vect/imvectrecord.h"
#include "platform/clipbrd.h"
#include "platform/ui/controls.h"

uint32_t ObjectsClipboardFormat = 0;

void StartupImagingVect() {
  ObjectsClipboardFormat = RegisterClipboardFormat("IMAGING VECT");
  // The formatted text control's command keys, in its entry order: left,
  // centre, right, justify, copy, cut, paste, font, bold, italic,
  // underline, background colour.
  const char letters[12] = {'L', 'E', 'R', 'J', 'C', 'X', 'V', 'F', 'B', 'I', 'U', 'G'};
  for (size_t i = 0; i < TextEditShortcuts.size(); ++i)
    TextEditShortcuts[i] = ShortCut(static_cast<uint16_t>(letters[i]), ssCtrl);
  FreePluginClassRegistry();
}

void ShutdownImagingVect() {
  FreePluginClassRegistry();
  ObjectsClipboardFormat = 0;
}
