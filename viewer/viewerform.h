// The viewer's window: a form filled by a display control (aligned to the
// whole client area) that shows one picture (or a capture), with the keys
// of viewerkeys.h, an optional navigator anchored in the top right corner
// and a text memo over the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/vect/imvect.h"
#include "platform/ui/forms.h"
#include "viewer/viewerargs.h"

class TIMTextControl;

class TViewerForm : public TForm {
 public:
  explicit TViewerForm(const TViewerArgs& Args);
  ~TViewerForm() override;

  // Loads the picture (through the view's I/O component, by extension) or
  // opens the capture; false with a message on standard error when it
  // cannot.
  bool Open();

  TImagingVect& View() { return *view_; }
  TImagingView* Navigator() { return navigator_; }
  TIMTextControl* Memo() { return memo_; }

  // ---- What the keys do ----
  void SetMode(TIMMouseInteract Mode);
  // The objects over the picture: selecting and editing them, or drawing
  // the next kind of the drawing tools (each call picks the next one and
  // says its name); DropObjects hides the selected objects.
  void EditObjects();
  void NextDrawTool();
  void DropObjects();
  int32_t DrawTool() const { return drawTool_; }
  void AddSquareLayer();
  void ToggleNavigator();
  void ToggleMemo();
  void Deselect();
  void ZoomBy(double Factor);
  // Plays the transition effect from the picture shown to the --second
  // picture (and back on the next call); NextEffect chooses the effect after
  // the current one and says its name.
  void PlayTransition();
  void NextEffect();
  int32_t Effect() const { return effect_; }
  void Fit();
  // Saves to --out through the I/O component (format by extension) and
  // prints the path; says why not on standard error.
  bool Save();
  // Opens the parameters dialog for the kind of the --out file's extension
  // and saves with the parameters chosen when it closes with OK.
  bool SaveWithParameters();
  void PrintKeys();
  void Quit();
  bool QuitAsked() const { return quit_; }
  // What the actions print (standard output by default).
  std::function<void(const std::string&)> Print;

 protected:
  void Resize() override;
  // The picture takes the keyboard when the window is shown.
  void Activate() override;

 private:
  void ViewKeyDown(uint16_t& Key, TShiftState Shift);
  void Layout();

  TViewerArgs args_;
  TImagingVect* view_ = nullptr;  // owned by the form, as are the two below
  TImagingView* navigator_ = nullptr;
  TIMTextControl* memo_ = nullptr;
  bool quit_ = false;
  bool showingSecond_ = false;
  int32_t effect_ = 1;
  int32_t drawTool_ = -1;  // none chosen yet
};
