object ProbeForm: TProbeForm
  ClientHeight = -1
end
