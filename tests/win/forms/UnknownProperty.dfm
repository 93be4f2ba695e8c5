object ProbeForm: TProbeForm
  Caption = 'Probe'
  Colour = clBtnFace
end
