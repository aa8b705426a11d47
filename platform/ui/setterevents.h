// Which property setters of the standard controls fire events. The rule is
// chosen for the dialogs built on these controls: a program setting a value
// that the user can also change hears of it only where its own handlers
// are written to keep two controls in step (an edit and its slider); lists
// and pages set by the program stay quiet, so that filling a dialog does not
// run its change handlers. The tests record each row as an event log.
//
// | setter                                | fires                                                          |
// |---------------------------------------|----------------------------------------------------------------|
// | TEdit.SetText, a different text       | OnChange, once (the same text: nothing)                        |
// | TEdit.SetSelText, ClearSelection      | OnChange when the text changed                                 |
// | TEdit undo (WM_UNDO, Ctrl+Z)          | OnChange                                                       |
// | TEdit typing, Backspace, Delete       | OnChange per change                                            |
// | TTrackBar.SetPosition, another value  | OnChange, once (clamped to Min..Max first; the same: nothing)  |
// | TTrackBar.SetMin/SetMax/SetRange      | OnChange when the position had to move into the new range      |
// | TTrackBar user move (keys, mouse)     | OnChange per position reached                                  |
// | TCheckBox.SetChecked, another value   | OnClick (the same value: nothing); SetState alike              |
// | TComboBox.SetItemIndex                | nothing                                                        |
// | TComboBox user choice of another item | OnClick, then OnChange (choosing the current item: nothing)    |
// | TUpDown.SetPosition, any value        | none of its own; the associate's text is set (an edit then     |
// |                                       | fires its OnChange when its text changed)                      |
// | TUpDown.SetAssociate                  | the associate's text is set from Position                      |
// | TUpDown user click (or arrow key)     | OnChanging (may refuse), the associate's text, then OnClick    |
// | TPageControl.SetActivePage            | nothing                                                        |
// | TTabSheet.SetTabVisible               | nothing (the active page may move to another visible tab)      |
// | TTabSheet.SetCaption, the captions of | nothing                                                        |
// | TLabel, TButton, TCheckBox, TGroupBox |                                                                |
// | TPageControl user tab click or key    | OnChanging (may refuse: nothing else happens), then the page   |
// |                                       | switches, then OnChange                                        |
#pragma once
