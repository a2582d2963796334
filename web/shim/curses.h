// The browser has no terminal library. The key decoder's tables name the terminal's key codes
// by the library's names; these are the library's standard values, so that the same tables
// (and the PC key codes beside them) build for the page, where no terminal input is decoded.
#pragma once

#define KEY_DOWN 0402
#define KEY_UP 0403
#define KEY_LEFT 0404
#define KEY_RIGHT 0405
#define KEY_HOME 0406
#define KEY_BACKSPACE 0407
#define KEY_F0 0410
#define KEY_F(n) (KEY_F0 + (n))
#define KEY_DC 0512
#define KEY_IC 0513
#define KEY_SF 0520
#define KEY_SR 0521
#define KEY_NPAGE 0522
#define KEY_PPAGE 0523
#define KEY_ENTER 0527
#define KEY_A1 0534
#define KEY_A3 0535
#define KEY_C1 0537
#define KEY_C3 0540
#define KEY_BTAB 0541
#define KEY_END 0550
#define KEY_FIND 0552
#define KEY_SDC 0577
#define KEY_SELECT 0601
#define KEY_SEND 0602
#define KEY_SHOME 0607
#define KEY_SIC 0610
#define KEY_SLEFT 0611
#define KEY_SNEXT 0614
#define KEY_SPREVIOUS 0616
#define KEY_SRIGHT 0622
