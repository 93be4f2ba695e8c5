inherited Kinds: TKinds
  Small = -5
  Medium = 1000
  Large = 100000
  Huge = 9223372036854775807
  Float = -2.25E10
  Text = 'it''s'#13#10 + 'joined'
  Long = '0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789xyz'
  Wide = 'a'#8364
  Name = clBtnFace
  Yes = True
  No = False
  Nothing = nil
  Styles = [fsBold, fsItalic]
  Items = (1 'a' x (nil))
  Lines = <
    item
      Caption = 'a'
    end
    item [3]
      Width = 8
    end>
  Data = {00FF1A7E}
  object Child: TChild [2]
    Dotted.Name = 1
  end
  inline Frame: TFrame
  end
end
