object ProbeForm: TProbeForm
  ClientWidth = 2147483647
end
