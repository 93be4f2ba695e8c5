object ProbeForm: TProbeForm
  object Button: TButton
  end
end
