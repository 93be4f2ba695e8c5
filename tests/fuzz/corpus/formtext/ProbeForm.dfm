object ProbeForm: TProbeForm
  Caption = 'Probe'
  ClientHeight = 120
  ClientWidth = 240
  Color = clBtnFace
  OldCreateOrder = False
  OnCreate = FormCreate
  OnPaint = FormPaint
  PixelsPerInch = 96
  TextHeight = 13
  object Timer: TTimer
    Interval = 50
    OnTimer = TimerTimer
  end
end
